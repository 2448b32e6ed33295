#pragma once

#include <QString>

#include <string>
#include <string_view>

// Conversions between Qt's text and the platform layer's UTF-16 text. Both hold the same code
// units: nothing is converted, checked or stripped (a leading byte-order mark stays).

// The same code units as a QString.
inline QString toQString(std::u16string_view text)
{
    return QString(reinterpret_cast<const QChar *>(text.data()), static_cast<int>(text.size()));
}

// The same code units as a std::u16string.
inline std::u16string toU16String(const QString &text)
{
    return std::u16string(reinterpret_cast<const char16_t *>(text.utf16()),
                          static_cast<std::size_t>(text.size()));
}
