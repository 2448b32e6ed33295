/*
 * Converts between UTF-16 and UTF-8 with the system's code page calls. Each direction asks for the
 * needed length, converts into a buffer of that size and cuts the result at its first zero. A
 * failed call gives empty text.
 */
#include "platform/textcodec.h"

#include "platform/win/support_win.h"

#include <windows.h>

#include <limits>
#include <vector>

namespace platform::native {

// Both conversions pass the text with its terminating zero and keep the converted text up to
// its first zero (the whole buffer when it holds none).

std::string toUtf8(const std::u16string &text)
{
    // The calls take an int length and the terminating zero adds one, so text.size() must stay
    // below the largest int.
    if (text.size() >= static_cast<std::size_t>(std::numeric_limits<int>::max()))
        return {};
    const wchar_t *source = wide(text);
    const int sourceLength = static_cast<int>(text.size() + 1);
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, source, sourceLength, nullptr, 0, nullptr, nullptr);
    if (length <= 0)
        return {};
    std::vector<char> buffer(static_cast<std::size_t>(length), '\0');
    if (WideCharToMultiByte(CP_UTF8, 0, source, sourceLength, buffer.data(), length, nullptr,
                            nullptr) <= 0)
        return {};
    const std::string converted(buffer.data(), buffer.size());
    // For "é" the length is 3, two bytes and the zero; find gives 2, so the zero is dropped.
    return converted.substr(0, converted.find('\0'));
}

std::u16string fromUtf8(const std::string &text)
{
    if (text.size() >= static_cast<std::size_t>(std::numeric_limits<int>::max()))
        return {};
    const int sourceLength = static_cast<int>(text.size() + 1);
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), sourceLength, nullptr, 0);
    if (length <= 0)
        return {};
    std::vector<wchar_t> buffer(static_cast<std::size_t>(length), L'\0');
    if (MultiByteToWideChar(CP_UTF8, 0, text.c_str(), sourceLength, buffer.data(), length) <= 0)
        return {};
    const std::u16string converted = utf16(buffer.data(), buffer.size());
    return converted.substr(0, converted.find(u'\0'));
}

} // namespace platform::native
