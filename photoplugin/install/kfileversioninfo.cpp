#include "install/kfileversioninfo.h"

#include "formats/versiontree.h"
#include "platform/calls.h"
#include "platform/paths.h"
#include "platform/wow64directory.h"

#include <cstdint>
#include <cstring>
#include <utility>

namespace {

constexpr char16_t kLibraryName[] = u"version";
constexpr char kVerQueryValueName[] = "VerQueryValueW";
constexpr char kGetFileVersionInfoName[] = "GetFileVersionInfoW";
constexpr char kGetFileVersionInfoSizeName[] = "GetFileVersionInfoSizeW";
constexpr char16_t kTranslationPath[] = u"\\VarFileInfo\\Translation";
constexpr char16_t kStringTablePrefix[] = u"\\StringFileInfo\\";

// "\StringFileInfo\%04X%04X\" for the language and the code page.
std::u16string stringTablePrefix(std::uint16_t language, std::uint16_t codePage)
{
    static const char16_t digits[] = u"0123456789ABCDEF";
    std::u16string prefix = kStringTablePrefix;
    for (const std::uint16_t value : {language, codePage}) {
        for (int shift = 12; shift >= 0; shift -= 4)
            prefix += digits[(value >> shift) & 0xF];
    }
    prefix += u'\\';
    return prefix;
}

} // namespace

KVersionLibrary::KVersionLibrary() = default;

KVersionLibrary::~KVersionLibrary()
{
    if (m_module)
        platform::calls().freeLibrary(m_module);
}

KVersionLibrary &KVersionLibrary::instance()
{
    static KVersionLibrary library;
    return library;
}

platform::LibraryHandle KVersionLibrary::moduleHandle()
{
    if (m_module)
        return m_module;
    platform::Calls &calls = platform::calls();
    std::uint32_t error = 0;
    std::u16string directory = calls.systemWow64Directory(platform::kMaxPath, error);
    if (directory.empty() && error == platform::kErrorCallNotImplemented)
        directory = calls.systemDirectory(platform::kMaxPath);
    if (directory.empty())
        return nullptr;
    m_module = calls.loadLibrary(directory + platform::kPathSeparator + kLibraryName +
                                 platform::kLibrarySuffix);
    return m_module;
}

template <typename Function> bool KVersionLibrary::resolve(Function &entry, const char *name)
{
    if (!entry) {
        if (const platform::LibraryHandle module = moduleHandle())
            entry = reinterpret_cast<Function>(platform::calls().libraryEntry(module, name));
    }
    return entry != nullptr;
}

std::int32_t KVersionLibrary::verQueryValue(const void *block, const char16_t *subBlock,
                                            void **value, std::uint32_t *length)
{
    if (!resolve(m_verQueryValue, kVerQueryValueName))
        return 0;
    return m_verQueryValue(block, subBlock, value, length);
}

std::int32_t KVersionLibrary::getFileVersionInfo(const char16_t *path, std::uint32_t handle,
                                                 std::uint32_t size, void *data)
{
    if (!resolve(m_getFileVersionInfo, kGetFileVersionInfoName))
        return 0;
    return m_getFileVersionInfo(path, handle, size, data);
}

std::uint32_t KVersionLibrary::getFileVersionInfoSize(const char16_t *path, std::uint32_t *handle)
{
    if (!resolve(m_getFileVersionInfoSize, kGetFileVersionInfoSizeName))
        return 0;
    return m_getFileVersionInfoSize(path, handle);
}

KFileVersionInfo::KFileVersionInfo(const std::u16string &path)
{
    KVersionLibrary &library = KVersionLibrary::instance();
    std::uint32_t handle = 0;
    const std::uint32_t size = library.getFileVersionInfoSize(path.c_str(), &handle);
    if (size == 0)
        return;
    m_data = std::make_unique<std::uint8_t[]>(size);
    m_size = size;
    if (!library.getFileVersionInfo(path.c_str(), handle, size, m_data.get()))
        return;

    void *value = nullptr;
    std::uint32_t length = 0;
    if (library.verQueryValue(m_data.get(), kTranslationPath, &value, &length) && length >= 4) {
        const auto begin = reinterpret_cast<std::uintptr_t>(m_data.get());
        const auto entry = reinterpret_cast<std::uintptr_t>(value);
        if (m_size >= 4 && entry >= begin && entry - begin <= m_size - 4) {
            std::uint32_t translation = 0;
            std::memcpy(&translation, value, sizeof translation);
            m_language = static_cast<std::uint16_t>(translation & 0xFFFF);
            m_codePage = static_cast<std::uint16_t>(translation >> 16);
        }
    }
    m_valid = true;
}

KFileVersionInfo::~KFileVersionInfo() = default;

bool KFileVersionInfo::queryString(const std::u16string &subBlock, std::u16string &text) const
{
    if (!m_valid)
        return false;
    std::optional<std::u16string> found = lookUp(subBlock);
    if (!found) {
        std::u16string prefixed = stringTablePrefix(m_language, m_codePage);
        if (prefixed.size() + subBlock.size() >= platform::kMaxPath)
            return false;
        prefixed += subBlock;
        found = lookUp(prefixed);
    }
    if (!found)
        return false;
    text = std::move(*found);
    return true;
}

std::optional<std::u16string> KFileVersionInfo::lookUp(const std::u16string &subBlock) const
{
    void *value = nullptr;
    std::uint32_t length = 0;
    if (!KVersionLibrary::instance().verQueryValue(m_data.get(), subBlock.c_str(), &value, &length))
        return std::nullopt;
    // The library answers blocks and binary values as well, so the node it found is looked up in
    // the block: only a text value without children counts, as far as its node declares it.
    const std::optional<platform::versionlib::VersionValue> node =
        platform::versionlib::findVersionValue(m_data.get(), m_size, subBlock);
    const auto begin = reinterpret_cast<std::uintptr_t>(m_data.get());
    const auto at = reinterpret_cast<std::uintptr_t>(value);
    if (!node || !node->text || node->block || !value || at < begin || at - begin != node->offset)
        return std::nullopt;
    std::u16string text;
    const auto *bytes = static_cast<const std::uint8_t *>(value);
    for (std::uint32_t left = node->length; left > 0; --left, bytes += 2) {
        char16_t unit = 0;
        std::memcpy(&unit, bytes, sizeof unit);
        if (unit == 0)
            break;
        text += unit;
    }
    return text;
}
