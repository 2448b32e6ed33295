#pragma once

#include "platform/dynamiclibrary.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// The platform's version library, loaded from the system directory on first need, with each of
// its three entry points resolved by name once. One record serves the process (instance()); it
// frees the library when the module unloads.
class KVersionLibrary
{
public:
    using VerQueryValueFunction = std::int32_t(PHOTOPLUGIN_SYSTEM_API *)(const void *block,
                                                                         const char16_t *subBlock,
                                                                         void **value,
                                                                         std::uint32_t *length);
    using GetFileVersionInfoFunction = std::int32_t(PHOTOPLUGIN_SYSTEM_API *)(const char16_t *path,
                                                                              std::uint32_t handle,
                                                                              std::uint32_t size,
                                                                              void *data);
    using GetFileVersionInfoSizeFunction =
        std::uint32_t(PHOTOPLUGIN_SYSTEM_API *)(const char16_t *path, std::uint32_t *handle);

    // A record with nothing loaded or resolved yet.
    KVersionLibrary();

    // Frees the library when a load succeeded.
    ~KVersionLibrary();

    KVersionLibrary(const KVersionLibrary &) = delete;
    KVersionLibrary &operator=(const KVersionLibrary &) = delete;

    // The process-wide record: created on first use, destroyed (freeing the library) when the
    // module unloads.
    static KVersionLibrary &instance();

    // The loaded version library. The first successful call loads "version" from the WOW64
    // system directory, or from the system directory where the system has no WOW64 directory;
    // null when no directory is known or the load fails, and the next call tries again.
    platform::LibraryHandle moduleHandle();

    // VerQueryValueW with the caller's arguments: nonzero with value pointing into block when
    // subBlock is found. 0, with the outputs untouched, when the library or the entry point is
    // unavailable.
    std::int32_t verQueryValue(const void *block, const char16_t *subBlock, void **value,
                               std::uint32_t *length);

    // GetFileVersionInfoW with the caller's arguments: nonzero when data was filled. 0, with
    // data untouched, when the library or the entry point is unavailable.
    std::int32_t getFileVersionInfo(const char16_t *path, std::uint32_t handle, std::uint32_t size,
                                    void *data);

    // GetFileVersionInfoSizeW with the caller's arguments: the size of the file's version
    // information, 0 when it has none. 0, with handle untouched, when the library or the entry
    // point is unavailable.
    std::uint32_t getFileVersionInfoSize(const char16_t *path, std::uint32_t *handle);

private:
    // Resolves entry from the library unless it is already; true when it is resolved.
    template <typename Function> bool resolve(Function &entry, const char *name);

    platform::LibraryHandle m_module = nullptr;
    VerQueryValueFunction m_verQueryValue = nullptr;
    GetFileVersionInfoFunction m_getFileVersionInfo = nullptr;
    GetFileVersionInfoSizeFunction m_getFileVersionInfoSize = nullptr;
};

// The version resource of one file, read once at construction, answering sub-block paths with
// text.
class KFileVersionInfo
{
public:
    // Reads the version-information block of the file at path (a full path) through the
    // version library and takes the first entry of its translation table (language 0 and code
    // page 0 when it has none). The object stays invalid when the file has no version
    // information, cannot be read or the library is unavailable.
    explicit KFileVersionInfo(const std::u16string &path);

    // Releases the block.
    virtual ~KFileVersionInfo();

    KFileVersionInfo(const KFileVersionInfo &) = delete;
    KFileVersionInfo &operator=(const KFileVersionInfo &) = delete;

    // Looks subBlock up as it is, then below the string table of the first translation
    // ("\StringFileInfo\", language and code page as eight upper-case hexadecimal digits, "\",
    // subBlock, joined as they are). True when either finds a text value: text then holds it up
    // to its first NUL, never past the length its node declares. A string of a string table
    // (\StringFileInfo\<table>\<name>) is text whatever its type field, as the system reads it;
    // elsewhere a value is text when its type says so. A block (a node with children), the fixed
    // information and what lies below \VarFileInfo are not text and are not found. False leaves
    // text untouched: the object is invalid, neither lookup finds a text value, or the prefixed
    // path does not fit the 260-unit buffer of a sub-block path (it is then not looked up).
    bool queryString(const std::u16string &subBlock, std::u16string &text) const;

private:
    // The text of the value that subBlock names in the block, when found.
    std::optional<std::u16string> lookUp(const std::u16string &subBlock) const;

    std::unique_ptr<std::uint8_t[]> m_data;
    std::uint32_t m_size = 0; // bytes in m_data
    std::uint16_t m_language = 0;
    std::uint16_t m_codePage = 0;
    bool m_valid = false;
};
