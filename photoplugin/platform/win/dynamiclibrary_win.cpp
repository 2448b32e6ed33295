/*
 * Loads libraries, finds their entries and frees them. loadLibrary records its outcome per thread
 * and libraryLoadError turns that record into text, so ask on the thread that loaded, before its
 * next loadLibrary. loadPermanentLibrary leaves the record alone.
 */
#include "platform/dynamiclibrary.h"

#include "formats/utf.h"
#include "platform/win/support_win.h"

#include <windows.h>

namespace platform::native {

namespace {

thread_local DWORD t_loadError = ERROR_SUCCESS;

} // namespace

LibraryHandle loadLibrary(const std::u16string &path)
{
    HMODULE library = LoadLibraryW(wide(path));
    t_loadError = library ? ERROR_SUCCESS : GetLastError();
    return library;
}

std::string libraryLoadError()
{
    if (t_loadError == ERROR_SUCCESS)
        return {};
    wchar_t *text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, t_loadError, 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    std::u16string reason;
    if (text) {
        reason = utf16(text, length);
        LocalFree(text);
    }
    // System messages usually end in a full stop and a line break: "Not found.\r\n" becomes "Not
    // found".
    while (!reason.empty() && (reason.back() == u'\n' || reason.back() == u'\r' ||
                               reason.back() == u' ' || reason.back() == u'.'))
        reason.pop_back();
    // No message, or nothing but trimmed characters, leaves the bare number, such as "error 126".
    if (reason.empty())
        return "error " + std::to_string(t_loadError);
    return formats::utf16ToUtf8(reason);
}

LibraryHandle loadPermanentLibrary(const std::u16string &path)
{
    const wchar_t *name = wide(path);
    HMODULE library = LoadLibraryExW(name, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!library)
        return nullptr;
    HMODULE pinned = nullptr;
    // Pinning keeps the module loaded until the process ends, whatever FreeLibrary calls follow;
    // when it fails, the load is undone.
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_PIN, name, &pinned)) {
        FreeLibrary(library);
        return nullptr;
    }
    return library;
}

LibraryEntry libraryEntry(LibraryHandle library, const char *name)
{
    if (!library)
        return nullptr;
    return reinterpret_cast<LibraryEntry>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void freeLibrary(LibraryHandle library)
{
    if (library)
        FreeLibrary(static_cast<HMODULE>(library));
}

} // namespace platform::native
