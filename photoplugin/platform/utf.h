#pragma once

#include <string>
#include <string_view>

namespace platform {

// Converts UTF-16 to UTF-8. A lone surrogate becomes U+FFFD; the result never fails.
std::string utf16ToUtf8(std::u16string_view text);

// Converts UTF-8 to UTF-16. Each malformed sequence becomes one U+FFFD; the result never fails.
std::u16string utf8ToUtf16(std::string_view text);

} // namespace platform
