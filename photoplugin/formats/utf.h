#pragma once

#include <string>
#include <string_view>

namespace formats {

// Converts UTF-16 to UTF-8. A lone surrogate becomes U+FFFD; the result never fails.
std::string utf16ToUtf8(std::u16string_view text);

// Converts UTF-8 to UTF-16 with the replacements of Windows' UTF-8 code page without flags; the
// result never fails. A byte that cannot start a sequence, a lead byte not followed by a
// continuation byte, and a sequence cut short each become one U+FFFD; a lead byte whose second
// byte is a continuation byte outside its range (an overlong form, a surrogate, a code point
// above U+10FFFF) becomes one U+FFFD together with that byte, each continuation byte after it
// one more. Zero bytes are kept.
std::u16string utf8ToUtf16(std::string_view text);

// True when text is well-formed UTF-8 (no sequence that utf8ToUtf16 replaces).
bool isWellFormedUtf8(std::string_view text);

} // namespace formats
