#pragma once

// What the Windows backends share: the layer's UTF-16 text (char16_t) as Windows' wide text
// (wchar_t) and back. Both are the same code units; nothing is converted.

#include <cstddef>
#include <string>

namespace platform::native {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows wide text is UTF-16");

// The text as a zero-terminated wide string, valid while text lives unchanged.
inline const wchar_t *wide(const std::u16string &text)
{
    return reinterpret_cast<const wchar_t *>(text.c_str());
}

// The same code units as wide characters.
inline const wchar_t *wide(const char16_t *text)
{
    return reinterpret_cast<const wchar_t *>(text);
}

// The zero-terminated wide string text (never null) as the layer's text.
inline std::u16string utf16(const wchar_t *text)
{
    return reinterpret_cast<const char16_t *>(text);
}

// The first length wide characters at text as the layer's text.
inline std::u16string utf16(const wchar_t *text, std::size_t length)
{
    return std::u16string(reinterpret_cast<const char16_t *>(text), length);
}

} // namespace platform::native
