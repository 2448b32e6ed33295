/*
 * Reads one value from an INI file through a buffer of capacity units; a missing key gives empty
 * text.
 */
#include "platform/profile.h"

#include "platform/win/support_win.h"

#include <windows.h>

#include <limits>
#include <vector>

namespace platform::native {

std::u16string readProfileString(const std::u16string &section, const std::u16string &key,
                                 std::size_t capacity, const std::u16string &path)
{
    if (capacity == 0 || capacity > std::numeric_limits<DWORD>::max())
        return {};
    std::vector<wchar_t> buffer(capacity, L'\0');
    GetPrivateProfileStringW(wide(section), wide(key), L"", buffer.data(),
                             static_cast<DWORD>(capacity), wide(path));
    // Longer values are cut to fit: with capacity 4, "abcdef" comes back as "abc".
    buffer.back() = L'\0';
    return utf16(buffer.data());
}

} // namespace platform::native
