/*
 * Reads the directory and the record variable as wide text, so names outside the code page
 * survive; the descriptor list stays empty.
 */
#include "standin.h"

#include <cstdlib>

namespace standin {

std::vector<int> inheritedDescriptors()
{
    return {};
}

std::u16string workingDirectory()
{
    static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows wide text is UTF-16");
    // Taking an error code makes a failure return an empty path instead of throwing.
    std::error_code error;
    const std::wstring directory = std::filesystem::current_path(error).wstring();
    // Copies unit by unit, so surrogate pairs stay intact.
    return std::u16string(directory.begin(), directory.end());
}

std::optional<std::filesystem::path> recordPath()
{
    const wchar_t *value = _wgetenv(L"PHOTOPLUGIN_LAUNCHER_RECORD");
    if (!value || !*value)
        return std::nullopt;
    return std::filesystem::path(value);
}

} // namespace standin
