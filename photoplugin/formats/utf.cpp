/*
 * Converts text between UTF-16 and UTF-8 and tests UTF-8 for well-formedness, keeping no state
 * between calls. Malformed input to a conversion turns into U+FFFD; only the test reports it. Both
 * readers of UTF-8 take a sequence's length and second-byte range from the same helper, so a
 * change there moves the decoder and the test together. ASCII takes a shorter path in all three
 * functions.
 */
#include "formats/utf.h"

#include <cstdint>
#include <cstring>

namespace formats {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The lead byte's high bits give the sequence length and each later byte carries six bits: U+20AC
// becomes E2 82 AC. A surrogate would be encoded as three bytes like any other unit, so the caller
// replaces lone ones first.
void appendUtf8(std::string &out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

void appendUtf16(std::u16string &out, char32_t c)
{
    if (c < 0x10000) {
        out += static_cast<char16_t>(c);
    } else {
        // What is left fits 20 bits, ten for each half: U+1F600 leaves 0xF600, which gives D83D
        // and DE00.
        c -= 0x10000;
        out += static_cast<char16_t>(0xD800 | (c >> 10));
        out += static_cast<char16_t>(0xDC00 | (c & 0x3FF));
    }
}

bool isHighSurrogate(char16_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}
bool isLowSurrogate(char16_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

// What a UTF-8 sequence that starts with a byte of 0x80 or more may be: its length (0 for a byte
// that starts none) and the range of its second byte that excludes overlong forms, surrogates
// and code points above U+10FFFF.
struct SequenceShape
{
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
};

SequenceShape sequenceShape(unsigned char lead)
{
    SequenceShape shape;
    // 0xC0 and 0xC1 could only start overlong forms, so they keep length 0, as do stray
    // continuation bytes and 0xF5 and above.
    if (lead >= 0xC2 && lead <= 0xDF) {
        shape.length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        shape.length = 3;
        // After E0 a second byte below A0 would encode less than U+0800; after ED one above 9F
        // would give a surrogate.
        shape.low = lead == 0xE0 ? 0xA0 : 0x80;
        shape.high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        shape.length = 4;
        shape.low = lead == 0xF0 ? 0x90 : 0x80;
        shape.high = lead == 0xF4 ? 0x8F : 0xBF;
    }
    return shape;
}

} // namespace

std::string utf16ToUtf8(std::u16string_view text)
{
    // Most text is ASCII: its leading ASCII part is narrowed in blocks of eight, tested together
    // without a branch; the rest is encoded one character at a time.
    std::string out(text.size(), '\0');
    char *const to = out.data();
    std::size_t ascii = 0;
    for (; ascii + 8 <= text.size(); ascii += 8) {
        unsigned any = 0;
        for (std::size_t k = 0; k < 8; ++k)
            any |= text[ascii + k];
        if (any >= 0x80)
            break;
        for (std::size_t k = 0; k < 8; ++k)
            to[ascii + k] = static_cast<char>(text[ascii + k]);
    }
    // Takes the ASCII units before the one that stopped the block loop, or the last few that fill
    // no block.
    for (; ascii < text.size() && text[ascii] < 0x80; ++ascii)
        to[ascii] = static_cast<char>(text[ascii]);
    // Drops the unfilled zeros, so that what follows is appended right after the ASCII part.
    out.resize(ascii);
    for (std::size_t i = ascii; i < text.size(); ++i) {
        const char16_t c = text[i];
        // The bound is tested before the next unit is read, so a high surrogate at the very end
        // counts as lone. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        if (isHighSurrogate(c) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
            appendUtf8(out, 0x10000 + ((char32_t(c) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else if (isHighSurrogate(c) || isLowSurrogate(c)) {
            appendUtf8(out, kReplacement);
        } else {
            appendUtf8(out, c);
        }
    }
    return out;
}

std::u16string utf8ToUtf16(std::string_view text)
{
    std::u16string out;
    // Enough for any input: no sequence or replacement yields more UTF-16 units than the bytes it
    // consumes.
    out.reserve(text.size());
    const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const auto isContinuation = [&](std::size_t i) {
        return i < text.size() && (byte(i) & 0xC0) == 0x80;
    };
    std::size_t i = 0;
    while (i < text.size()) {
        const unsigned char lead = byte(i);
        if (lead < 0x80) {
            // A run of ASCII bytes in one step: most text is nothing else.
            std::size_t end = i + 1;
            while (end < text.size() && byte(end) < 0x80)
                ++end;
            const std::size_t at = out.size();
            out.resize(at + (end - i));
            for (std::size_t k = i; k < end; ++k)
                out[at + (k - i)] = static_cast<char16_t>(byte(k));
            i = end;
            continue;
        }
        const SequenceShape shape = sequenceShape(lead);
        const std::size_t length = shape.length;
        const unsigned char low = shape.low;
        const unsigned char high = shape.high;
        // Only the lead is consumed, so the byte after it is read afresh: C3 41 gives U+FFFD and
        // then A. Passing this test also means that byte i + 1 exists.
        if (length == 0 || !isContinuation(i + 1)) {
            out += static_cast<char16_t>(kReplacement);
            ++i;
            continue;
        }
        if (byte(i + 1) < low || byte(i + 1) > high) {
            out += static_cast<char16_t>(kReplacement);
            i += 2;
            continue;
        }
        // Keeps the lead's payload bits: for length 3 the mask is 0x0F, so E2 gives 2.
        char32_t c = lead & (0x7F >> length);
        std::size_t used = 1;
        while (used < length && isContinuation(i + used))
            c = (c << 6) | (byte(i + used++) & 0x3F);
        // A sequence cut short is replaced once for all the bytes used: E2 82 41 gives one U+FFFD,
        // and 41 is read next.
        appendUtf16(out, used == length ? c : kReplacement);
        i += used;
    }
    return out;
}

bool isWellFormedUtf8(std::string_view text)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    std::size_t i = 0;
    while (i < text.size()) {
        // Eight ASCII bytes at a time: most text is nothing else.
        std::uint64_t eight = 0;
        if (text.size() - i >= sizeof eight) {
            std::memcpy(&eight, text.data() + i, sizeof eight);
            // Tests the top bit of all eight bytes at once, so byte order does not matter.
            if ((eight & 0x8080808080808080u) == 0) {
                i += sizeof eight;
                continue;
            }
        }
        const unsigned char lead = byte(i);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        // As utf8ToUtf16 reads a sequence.
        const SequenceShape shape = sequenceShape(lead);
        const std::size_t length = shape.length;
        const unsigned char low = shape.low;
        const unsigned char high = shape.high;
        // The length test comes first because it keeps the reads of later bytes inside text. The
        // range lies within 80 to BF, so the second byte needs no separate continuation test.
        if (length == 0 || text.size() - i < length || byte(i + 1) < low || byte(i + 1) > high)
            return false;
        for (std::size_t k = 2; k < length; ++k)
            if ((byte(i + k) & 0xC0) != 0x80)
                return false;
        i += length;
    }
    return true;
}

} // namespace formats
