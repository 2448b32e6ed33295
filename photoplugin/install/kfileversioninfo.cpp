/*
 * Reads a file's version resource through the system's version library, which is loaded on first
 * need, and answers sub-block paths with text. Constructing a KFileVersionInfo fetches the block's
 * size, then the block, then one language and code page pair. A query tries the path as given and
 * then under the string table of that pair. Each try asks the library and also walks the same
 * block with findVersionValue, and counts only when both land on the same offset.
 */
#include "install/kfileversioninfo.h"

#include "formats/versiontree.h"
#include "platform/calls.h"
#include "platform/paths.h"
#include "platform/wow64directory.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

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
    // Shifts of 12, 8, 4 and 0 emit the highest digit first and keep leading zeros: language
    // 0x0409 with code page 0x04B0 gives "\StringFileInfo\040904B0\".
    for (const std::uint16_t value : {language, codePage}) {
        for (int shift = 12; shift >= 0; shift -= 4)
            prefix += digits[(value >> shift) & 0xF];
    }
    prefix += u'\\';
    return prefix;
}

// Where a sub-block path leads, by its names as the query takes them (empty ones skipped,
// ASCII letters in either case).
enum class VersionPlace
{
    Root,        // the fixed information
    StringValue, // a name in a string table: \StringFileInfo\<table>\<name>
    VarFileInfo, // \VarFileInfo and what lies below it: binary whatever their type field
    Other,
};

bool equalsAscii(std::u16string_view name, std::u16string_view expected)
{
    const auto fold = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
    return name.size() == expected.size() &&
           std::equal(name.begin(), name.end(), expected.begin(),
                      [&](char16_t a, char16_t b) { return fold(a) == fold(b); });
}

VersionPlace placeOf(std::u16string_view subBlock)
{
    std::vector<std::u16string_view> names;
    // Clamping find's npos to the size matters: npos + 1 would wrap to 0 and restart the scan,
    // whereas size + 1 ends the loop. "\StringFileInfo\040904B0\ProductName" yields three names,
    // the empty one before the first backslash being dropped.
    for (std::size_t at = 0; at <= subBlock.size();) {
        const std::size_t end = std::min(subBlock.find(u'\\', at), subBlock.size());
        if (end > at)
            names.push_back(subBlock.substr(at, end - at));
        at = end + 1;
    }
    if (names.empty())
        return VersionPlace::Root;
    if (equalsAscii(names[0], u"VarFileInfo"))
        return VersionPlace::VarFileInfo;
    // Exactly three names are required, so a path that stops at the table or goes deeper falls to
    // Other and is judged by its node's type.
    if (names.size() == 3 && equalsAscii(names[0], u"StringFileInfo"))
        return VersionPlace::StringValue;
    return VersionPlace::Other;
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
    // Only the "not implemented" error leads to the plain system directory; after any other
    // failure the directory stays empty and nothing is loaded.
    std::u16string directory = calls.systemWow64Directory(platform::kMaxPath, error);
    if (directory.empty() && error == formats::kErrorCallNotImplemented)
        directory = calls.systemDirectory(platform::kMaxPath);
    if (directory.empty())
        return nullptr;
    m_module = calls.loadLibrary(directory + platform::kPathSeparator + kLibraryName +
                                 platform::kLibrarySuffix);
    return m_module;
}

template <typename Function> bool KVersionLibrary::resolve(Function &entry, const char *name)
{
    // entry refers to the caller's member, so a found address is kept for later calls, while a
    // failed lookup leaves it null and is tried again next time.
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
    // Returning early leaves m_valid false, which queryString checks before anything touches
    // m_data, still null here.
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
        // The pointer must leave four readable bytes inside the block: with m_size 100 the last
        // accepted offset is 96. Testing m_size >= 4 and entry >= begin first keeps the unsigned
        // subtractions from wrapping.
        if (m_size >= 4 && entry >= begin && entry - begin <= m_size - 4) {
            std::uint32_t translation = 0;
            std::memcpy(&translation, value, sizeof translation);
            // The low half is the language and the high half the code page: 0x04B00409 splits into
            // 0x0409 and 0x04B0.
            m_language = static_cast<std::uint16_t>(translation & 0xFFFF);
            m_codePage = static_cast<std::uint16_t>(translation >> 16);
        }
    }
    // A missing or rejected translation does not invalidate the object; the second lookup then
    // uses the table "00000000".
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
        // The prefix takes 25 units, so a subBlock of up to 234 still leaves room for the
        // terminating NUL in 260; one of 235 is refused.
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
    // the block: only a value without children counts, a string of a string table whatever its
    // type field (as the system reads it), elsewhere a value whose type is text, never the fixed
    // information nor what lies below \VarFileInfo; as text as far as its node declares it.
    const std::optional<formats::versionlib::VersionValue> node =
        formats::versionlib::findVersionValue(m_data.get(), m_size, subBlock);
    const auto begin = reinterpret_cast<std::uintptr_t>(m_data.get());
    const auto at = reinterpret_cast<std::uintptr_t>(value);
    // The at < begin test comes before the subtraction, which would otherwise wrap for a pointer
    // below the block.
    if (!node || node->block || !value || at < begin || at - begin != node->offset)
        return std::nullopt;
    const VersionPlace place = placeOf(subBlock);
    if (place == VersionPlace::Root || place == VersionPlace::VarFileInfo ||
        (place == VersionPlace::Other && !node->text))
        return std::nullopt;
    // A binary node's length counts bytes: the units are cut to what the node holds.
    const std::size_t units = std::min<std::size_t>(node->length, (node->end - node->offset) / 2);
    std::u16string text;
    const auto *bytes = static_cast<const std::uint8_t *>(value);
    // Units are copied through memcpy, so the value needs no particular alignment. A binary node
    // with length 8 and 8 bytes between offset and end gives at most 4 units, fewer if a NUL comes
    // first.
    for (std::size_t left = units; left > 0; --left, bytes += 2) {
        char16_t unit = 0;
        std::memcpy(&unit, bytes, sizeof unit);
        if (unit == 0)
            break;
        text += unit;
    }
    // An empty string still counts as found, so a value that starts with NUL makes queryString
    // succeed without trying the prefixed path.
    return text;
}
