#include "install/base64.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string encode(const std::string &bytes)
{
    const auto *data = reinterpret_cast<const std::uint8_t *>(bytes.data());
    std::string text(base64Encode(data, nullptr, bytes.size()), '\0');
    EXPECT_EQ(base64Encode(data, text.data(), bytes.size()), text.size());
    return text;
}

// The decoded bytes, or "<fail>" when decoding gives 0.
std::string decode(const std::string &text)
{
    std::vector<std::uint8_t> output(text.size() * 3 / 4);
    const std::size_t count = base64Decode(text.data(), output.data(), text.size());
    if (count == 0)
        return "<fail>";
    return std::string(output.begin(), output.begin() + std::ptrdiff_t(count));
}

struct Pair
{
    const char *bytes;
    const char *text;
};

// RFC 4648, section 10, and the two characters beyond the letters and digits.
const Pair Pairs[] = {
    {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},          {"foob", "Zm9vYg=="},
    {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {"\xfb\xef\xff", "++//"},
};

TEST(Base64Test, EncodesAndDecodesTheStandardAlphabet)
{
    for (const Pair &pair : Pairs) {
        EXPECT_EQ(encode(pair.bytes), pair.text);
        EXPECT_EQ(decode(pair.text), pair.bytes);
    }
}

TEST(Base64Test, NothingToEncodeGivesZero)
{
    const std::uint8_t byte = 0;
    char text[4] = {};
    EXPECT_EQ(base64Encode(nullptr, text, 3), 0u);
    EXPECT_EQ(base64Encode(&byte, text, 0), 0u);
    std::uint8_t output[3];
    EXPECT_EQ(base64Decode(nullptr, output, 4), 0u);
    EXPECT_EQ(base64Decode("Zg==", output, 0), 0u);
}

TEST(Base64Test, DecodingFollowsTheAcceptanceRules)
{
    using namespace std::string_literals;
    struct Case
    {
        std::string text;
        std::string decoded;
    };
    const Case cases[] = {
        {"Zm9", "<fail>"},                 // length not a multiple of 4
        {"Zm9vY", "<fail>"},               //
        {"Z===", "<fail>"},                // more than two padding characters at the end
        {"Zm9vZ===", "<fail>"},            // (after a whole group three still leave bytes)
        {"====", "<fail>"},                //
        {"Zm9v====", "<fail>"},            //
        {"Zm9 ", "<fail>"},                // space
        {"Zm9\x80", "<fail>"},             // non-ASCII byte
        {"Zm9\0"s, "<fail>"},              // zero byte
        {"Zm9_", "<fail>"},                // the protected form's characters
        {"Zm9-", "<fail>"},                //
        {"Zg..", "<fail>"},                //
        {"Zg=A", "f\0\0"s},                // "=" not at the end is the digit 0
        {"Zm=A", "f`\0"s},                 //
        {"Zm9v====Zm9v", "foo\0\0\0foo"s}, // a whole group of them
        {"A=A=", "\0\0"s},                 // only the final ones shorten the count
    };
    for (const Case &c : cases)
        EXPECT_EQ(decode(c.text), c.decoded) << "text " << c.text;
}

} // namespace
