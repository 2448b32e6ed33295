/*
 * Converts between UTF-8 and UTF-16, ending each result before its first NUL.
 */
#include "platform/textcodec.h"

#include "formats/utf.h"

namespace platform::native {

std::string toUtf8(const std::u16string &text)
{
    const std::string converted = formats::utf16ToUtf8(text);
    // Without a NUL, find gives npos and substr keeps the whole text.
    return converted.substr(0, converted.find('\0'));
}

std::u16string fromUtf8(const std::string &text)
{
    const std::u16string converted = formats::utf8ToUtf16(text);
    return converted.substr(0, converted.find(u'\0'));
}

} // namespace platform::native
