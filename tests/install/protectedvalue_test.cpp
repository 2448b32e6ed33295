/*
 * Pins the protected form of a value to fixed answers and walks through the edges of its decoder.
 * Encoding is checked against forms made elsewhere, then by length around the block limits. For
 * decoding, sealed() encrypts blocks chosen by a test without adding padding, so that endings the
 * encoder would not produce can be tried. Refused input shows as an empty string, the same as an
 * empty value. All tests share Key and the known forms, which belong together: another key needs
 * other forms.
 */
#include "install/protectedvalue.h"

#include "install/base64.h"
#include "install/kaescipher.h"

#include "hex.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace std::string_literals;

const std::string Key =
    bytesText(fromHex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f"));

// Known answers, made with another AES-256-ECB implementation under Key.
const std::string Value183 = "7v1A_XN6ylIXEWGMakB-Ug..";                   // "value 183"
const std::string Size16 = "2MlXWOM1PlMPpSvRDnO5hp87dQSSb4vTbjEY6QOkzUo."; // "0123456789abcdef"
const std::string Utf8 = "OPFUFU_7tkK1SDfaN9svbQ..";                       // "Größe"
const std::string PadOnly = "nzt1BJJvi9NuMRjpA6TNSg.."; // a block of 16 bytes of value 16

// The protected form of raw blocks, encrypted as they are, without padding: decrypted data of
// our choice.
std::string sealed(const std::string &blocks)
{
    // The length of blocks must be a multiple of 16, since nothing is padded here. The encryption
    // works in place.
    KAesCipher cipher;
    cipher.setKey(reinterpret_cast<const std::uint8_t *>(Key.data()), 32);
    std::vector<std::uint8_t> encrypted(blocks.begin(), blocks.end());
    cipher.cryptBlocks(KAesCipher::Encrypt, encrypted.data(), encrypted.data(), encrypted.size());
    // The first call, without a destination, only gives the length of the text; the second fills
    // it.
    std::string text(base64Encode(encrypted.data(), nullptr, encrypted.size()), '\0');
    base64Encode(encrypted.data(), text.data(), encrypted.size());
    std::replace(text.begin(), text.end(), '+', '_');
    std::replace(text.begin(), text.end(), '/', '-');
    std::replace(text.begin(), text.end(), '=', '.');
    return text;
}

// Replaces the character at position with another.
std::string with(std::string text, std::size_t position, char c)
{
    text[position] = c;
    return text;
}

TEST(ProtectedValueTest, EncodesToTheKnownForms)
{
    struct Case
    {
        std::string plain;
        std::string form;
    };
    // The literal with the umlaut is split after \x9f, because the "e" behind it would otherwise
    // be read as another hex digit.
    const Case cases[] = {
        {"", ""},
        {"value 183", Value183},
        {"0123456789abcdef", Size16},
        {"Gr\xc3\xb6\xc3\x9f"
         "e",
         Utf8},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(encodeProtectedValue(c.plain, Key), c.form) << c.plain;
        // Nothing random goes into a form, so a second call must give the same text.
        EXPECT_EQ(encodeProtectedValue(c.plain, Key), c.form) << "deterministic: " << c.plain;
    }
}

TEST(ProtectedValueTest, FormLengthFollowsThePaddedLength)
{
    struct Case
    {
        std::size_t plainLength;
        std::size_t formLength;
        const char *ending; // the last characters, before them none is "."
    };
    // Padding fills up to the next multiple of 16 and adds a whole block when there is nothing to
    // fill. So 15 bytes become 16 and 24 characters, 16 become 32 and 44, 32 become 48 and 64. The
    // number of dots follows from the padded length modulo 3.
    const Case cases[] = {
        {1, 24, ".."}, {15, 24, ".."}, {16, 44, "."}, {17, 44, "."},
        {31, 44, "."}, {32, 64, ""},   {47, 64, ""},  {48, 88, ".."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.plainLength);
        const std::string plain(c.plainLength, 'p');
        const std::string form = encodeProtectedValue(plain, Key);
        EXPECT_EQ(form.size(), c.formLength);
        const std::string ending = c.ending;
        EXPECT_EQ(form.substr(form.size() - ending.size()), ending);
        // The character before the ending is no dot, so the number of dots is exact and not just a
        // minimum.
        EXPECT_NE(form[form.size() - ending.size() - 1], '.');
        EXPECT_EQ(decodeProtectedValue(form, Key), plain);
    }
}

TEST(ProtectedValueTest, SixteenBytesGetAWholeBlockOfPadding)
{
    const std::string plain = "0123456789abcdef";
    EXPECT_EQ(encodeProtectedValue(plain, Key), sealed(plain + std::string(16, '\x10')));
}

TEST(ProtectedValueTest, DecodesOnlyWhatTheRulesAccept)
{
    struct Case
    {
        const char *name;
        std::string form;
        std::string plain;
    };
    // The last decrypted byte says how many bytes to remove: \x02 leaves 14 of 16, whatever the
    // byte before it is, and \x1f leaves 1 of 32. A count equal to the length or above it gives
    // nothing. The text then ends at its first zero byte. Among the bad forms, 40 characters
    // decode to 30 bytes and "QUJD" to 3, neither a whole number of blocks. The dot at position 3
    // replaces an "A", whose digit is 0 anyway, so the value survives.
    const Case cases[] = {
        {"empty", "", ""},
        {"one block", Value183, "value 183"},
        {"two blocks", Size16, "0123456789abcdef"},
        {"standard alphabet", "7v1A+XN6ylIXEWGMakB/Ug==", "value 183"},
        {"both alphabets", "7v1A_XN6ylIXEWGMakB/Ug.=", "value 183"},
        {"padding character inside is digit 0", with(Value183, 3, '.'), "value 183"},
        {"ends at a zero byte", Value183 + "\0junk"s, "value 183"},
        {"zero byte first", "\0"s + Value183, ""},
        {"length not a multiple of 4", Value183.substr(0, 23), ""},
        {"three padding characters", with(Value183, 21, '.'), ""},
        {"space", with(Value183, 5, ' '), ""},
        {"non-ASCII byte", with(Value183, 5, '\xc3'), ""},
        {"other punctuation", with(Value183, 5, '*'), ""},
        {"decoded length not whole blocks", Size16.substr(0, 40), ""},
        {"decoded length below a block", "QUJD", ""},
        {"padding block only", PadOnly, ""},
        {"last byte 0 removes nothing", sealed("abc\0\0\0\0\0\0\0\0\0\0\0\0\0"s), "abc"},
        {"last byte 0 ends the data", sealed("0123456789abcde\0"s), "0123456789abcde"},
        {"embedded zero byte", sealed("ab\0cd\x0b\x0b\x0b\x0b\x0b\x0b\x0b\x0b\x0b\x0b\x0b"s), "ab"},
        {"padding bytes not examined", sealed("0123456789abcd\xff\x02"), "0123456789abcd"},
        {"last byte removes all but one", sealed("0123456789abcdef" + std::string(16, '\x1f')),
         "0"},
        {"last byte equal to the length", sealed(std::string(31, 'x') + "\x20"), ""},
        {"last byte just above the length", sealed(std::string(15, 'x') + "\x11"), ""},
        {"last byte far above the length", sealed(std::string(15, 'x') + "\xff"), ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(decodeProtectedValue(c.form, Key), c.plain) << c.name;
}

TEST(ProtectedValueTest, NeedsAWholeKey)
{
    // With 31 bytes both directions give an empty string; a short key is not filled up.
    EXPECT_EQ(encodeProtectedValue("value", Key.substr(0, 31)), "");
    EXPECT_EQ(decodeProtectedValue(Value183, Key.substr(0, 31)), "");
    // Only the first 32 bytes count.
    EXPECT_EQ(decodeProtectedValue(Value183, Key + "more"), "value 183");
}

} // namespace
