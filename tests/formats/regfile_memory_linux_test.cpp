// What a large hive of each costly shape costs in memory: the program counts the bytes it holds
// on the heap, so the figures are the same on a loaded machine and under the sanitizers.
#include "formats/regfile.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

namespace {

std::atomic<std::size_t> g_held{0};
std::atomic<std::size_t> g_peak{0};

void *allocate(std::size_t size)
{
    void *block = std::malloc(size ? size : 1);
    if (!block)
        throw std::bad_alloc();
    const std::size_t held = g_held += malloc_usable_size(block);
    std::size_t peak = g_peak;
    while (held > peak && !g_peak.compare_exchange_weak(peak, held)) {
    }
    return block;
}

void release(void *block) noexcept
{
    if (!block)
        return;
    g_held -= malloc_usable_size(block);
    std::free(block);
}

} // namespace

void *operator new(std::size_t size)
{
    return allocate(size);
}
void *operator new[](std::size_t size)
{
    return allocate(size);
}
void operator delete(void *block) noexcept
{
    release(block);
}
void operator delete[](void *block) noexcept
{
    release(block);
}
void operator delete(void *block, std::size_t) noexcept
{
    release(block);
}
void operator delete[](void *block, std::size_t) noexcept
{
    release(block);
}

namespace {

using namespace formats;

constexpr std::size_t kFileBytes = 4u << 20;

std::string header()
{
    return "Windows Registry Editor Version 5.00\n\n";
}

// The value every shape ends with, looked up after the parse.
std::string lastSection()
{
    return "[HKEY_CURRENT_USER\\Software\\Torvanel]\n\"InstallRoot\"=\"E:\\\\Mine\"\n";
}

// Keys of short names 200 levels deep: each key takes 3 to 5 bytes of the file.
std::string deepKeys()
{
    std::string file = header();
    for (int i = 0; file.size() < kFileBytes; ++i) {
        file += "[HKEY_CURRENT_USER\\Software\\K" + std::to_string(i);
        for (int depth = 0; depth < 200; ++depth)
            file += "\\k" + std::to_string(depth);
        file += "]\n";
    }
    return file + lastSection();
}

// Many keys of many values of a few bytes each.
std::string tinyValues()
{
    std::string file = header();
    for (int i = 0; file.size() < kFileBytes; ++i) {
        file += "[HKEY_CURRENT_USER\\Software\\V" + std::to_string(i) + "]\n";
        for (int v = 0; v < 100; ++v)
            file += "\"" + std::to_string(v) + "\"=\"\"\n";
    }
    return file + lastSection();
}

// One string value and one binary value that fill the file, each on one line.
std::string longLines()
{
    std::string file = header() + "[HKEY_CURRENT_USER\\Software\\Long]\n\"Text\"=\"";
    file.append(kFileBytes / 2, 'x');
    file += "\"\n\"Bytes\"=hex:";
    while (file.size() < kFileBytes)
        file += "5a,";
    return file + "00\n" + lastSection();
}

// What an export of a user's hive looks like: nested keys of readable names with strings, numbers
// and expandable strings continued over several lines.
std::string ordinaryExport()
{
    std::string file = header();
    for (int i = 0; file.size() < kFileBytes; ++i) {
        const std::string key = "[HKEY_CURRENT_USER\\Software\\Vendor" + std::to_string(i % 50) +
                                "\\Application\\Settings\\Group" + std::to_string(i);
        file += key + "]\n\"Path\"=\"C:\\\\Program Files\\\\Vendor\\\\Item " + std::to_string(i) +
                "\"\n\"Enabled\"=dword:00000001\n";
        file +=
            "\"Template\"=hex(2):25,00,41,00,50,00,50,00,44,00,41,00,54,00,41,00,25,00,5c,00,\\\n"
            "  56,00,65,00,6e,00,64,00,6f,00,72,00,00,00\n";
        file += key + "\\Recent]\n\"File1\"=\"D:\\\\Documents\\\\report" + std::to_string(i) +
                ".docx\"\n\n";
    }
    return file + lastSection();
}

// The same text as UTF-16LE with its byte order mark, as the registry editor writes it.
std::string asUtf16(const std::string &ascii)
{
    std::string file = "\xFF\xFE";
    for (const char c : ascii) {
        file += c;
        file += '\0';
    }
    return file;
}

// The installer's key with many values before the one asked for.
std::string manyValues()
{
    std::string file = header() + "[HKEY_CURRENT_USER\\Software\\Torvanel]\n";
    for (int i = 0; file.size() < kFileBytes; ++i)
        file += "\"v" + std::to_string(i) + "\"=\"x\"\n";
    return file + "\"InstallRoot\"=\"E:\\\\Mine\"\n";
}

// The installer's section repeated with one value each.
std::string repeatedSection()
{
    std::string file = header();
    for (int i = 0; file.size() < kFileBytes; ++i)
        file += "[HKEY_CURRENT_USER\\Software\\Torvanel]\n\"v" + std::to_string(i) + "\"=\"x\"\n";
    return file + lastSection();
}

// One binary value of the installer's key continued over many lines, and one long line.
std::string hexContinued()
{
    std::string file = header() + "[HKEY_CURRENT_USER\\Software\\Torvanel]\n\"Blob\"=hex:5a";
    while (file.size() < kFileBytes / 2)
        file += ",\\\n  5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a";
    file += "\n\"Long\"=hex:5a";
    while (file.size() < kFileBytes)
        file += ",5a";
    return file + "\n\"InstallRoot\"=\"E:\\\\Mine\"\n";
}

struct Shape
{
    const char *name;
    std::string (*make)();
    // The most the parse may hold at once, and keep, beyond the file's own bytes, in hundredths
    // of the file's size.
    std::size_t peakPercent;
    std::size_t keptPercent;
};

// Bounds a little above what is measured. A tree of 24-byte keys and 32-byte values built from
// the whole file decoded to UTF-16 at once took 1295 at the peak and 1090 kept (deep keys), 787
// and 587 (tiny values), 576 at the peak for long lines and 326 for the export.
const Shape kShapes[] = {
    {"deep keys", deepKeys, 340, 340},
    {"tiny values", tinyValues, 430, 430},
    {"long lines", longLines, 240, 130},
    {"ordinary export", ordinaryExport, 120, 120},
    {"ordinary export in UTF-16", [] { return asUtf16(ordinaryExport()); }, 60, 60},
};

std::string percentOf(std::size_t part, std::size_t whole)
{
    return std::to_string(part * 100 / whole);
}

TEST(RegFileMemory, EveryShapeOfHiveCostsASmallMultipleOfTheFile)
{
    for (const Shape &shape : kShapes) {
        SCOPED_TRACE(shape.name);
        const std::string file = shape.make();
        const std::size_t before = g_held;
        g_peak = before;
        formats::regtree::Tree tree;
        ASSERT_TRUE(formats::regfile::parse(file, u"HKEY_CURRENT_USER", tree));
        const std::size_t peak = g_peak - before;
        const std::size_t kept = g_held - before;
        RecordProperty(std::string(shape.name) + " peak percent", percentOf(peak, file.size()));
        RecordProperty(std::string(shape.name) + " kept percent", percentOf(kept, file.size()));
        EXPECT_LE(peak * 100, shape.peakPercent * file.size())
            << "peak " << peak << " bytes for a file of " << file.size();
        EXPECT_LE(kept * 100, shape.keptPercent * file.size())
            << "kept " << kept << " bytes for a file of " << file.size();

        formats::regtree::KeyId key = formats::regtree::kNoKey;
        std::vector<std::u16string> path;
        ASSERT_EQ(formats::regtree::findKey(tree, formats::regtree::Hive::CurrentUser, {},
                                            u"Software\\Torvanel", formats::regtree::View::Bits32,
                                            key, path),
                  formats::kErrorSuccess);
        EXPECT_TRUE(tree.value(key, u"InstallRoot"));
    }
}

// The InstallRoot value of Software\Torvanel in a user's hive tree.
std::vector<std::uint8_t> installRoot(const formats::regtree::Tree &tree)
{
    formats::regtree::KeyId key = formats::regtree::kNoKey;
    std::vector<std::u16string> path;
    if (formats::regtree::findKey(tree, formats::regtree::Hive::CurrentUser, {},
                                  u"Software\\Torvanel", formats::regtree::View::Bits32, key,
                                  path) != formats::kErrorSuccess)
        return {};
    return tree.value(key, u"InstallRoot").value_or(formats::regtree::Value{}).data;
}

// Reading one key holds next to nothing beyond the file (the other sections' lines are not even
// decoded): the tree's first blocks and a line, whatever the file's size; and it finds the value
// that every shape ends with.
// The data of InstallRoot as every shape stores it.
std::vector<std::uint8_t> regcasesLikeRoot()
{
    std::vector<std::uint8_t> expected;
    for (const char16_t c : std::u16string(u"E:\\Mine") + u'\0') {
        expected.push_back(static_cast<std::uint8_t>(c & 0xFF));
        expected.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    return expected;
}

TEST(RegFileMemory, ReadingOneKeyHoldsLittleOfAnyShape)
{
    for (const Shape &shape : kShapes) {
        SCOPED_TRACE(shape.name);
        const std::string file = shape.make();
        const std::size_t before = g_held;
        g_peak = before;
        formats::regtree::Tree wanted;
        ASSERT_TRUE(formats::regfile::parseKey(file, u"HKEY_CURRENT_USER",
                                               {u"Software", u"Torvanel"}, wanted));
        const std::size_t peak = g_peak - before;
        RecordProperty(std::string(shape.name) + " one key peak bytes", std::to_string(peak));
        EXPECT_LE(peak, 128u << 10) << "peak " << peak << " bytes for a file of " << file.size();
        const std::u16string root = u"E:\\Mine";
        std::vector<std::uint8_t> expected;
        for (const char16_t c : root + u'\0') {
            expected.push_back(static_cast<std::uint8_t>(c & 0xFF));
            expected.push_back(static_cast<std::uint8_t>(c >> 8));
        }
        EXPECT_EQ(installRoot(wanted), expected);
    }
}

// Read as the registry reads a user's hive, in pieces: the keys on the way with the key's first
// values, then the one value asked for. Either reading holds a piece of the file, a line and its
// answers, whatever the shape, also a key of a hundred thousand values.
TEST(RegFileMemory, ReadingInPiecesHoldsAPieceAndALine)
{
    const Shape shapes[] = {
        {"many values", manyValues, 0, 0},
        {"repeated section", repeatedSection, 0, 0},
        {"hex continued", hexContinued, 0, 0},
        {"deep keys", deepKeys, 0, 0},
        {"long lines", longLines, 0, 0},
        {"ordinary export in UTF-16", [] { return asUtf16(ordinaryExport()); }, 0, 0}};
    const std::vector<std::u16string> way = {u"Software", u"Torvanel"};
    for (const Shape &shape : shapes) {
        SCOPED_TRACE(shape.name);
        const std::string file = shape.make();
        for (const auto values : {formats::regfile::KeyRequest::Values::All,
                                  formats::regfile::KeyRequest::Values::One}) {
            const std::size_t before = g_held;
            g_peak = before;
            formats::regfile::MemoryReader reader(file, 256 << 10);
            formats::regfile::KeyRequest request(u"HKEY_CURRENT_USER", way);
            request.values = values;
            request.valueName = u"InstallRoot";
            request.valueBudget = 16 << 10;
            formats::regtree::Tree wanted;
            const formats::regfile::KeyReading reading =
                formats::regfile::readKey(reader, request, wanted);
            ASSERT_TRUE(reading.header);
            const std::size_t peak = g_peak - before;
            RecordProperty(std::string(shape.name) + " pieces peak bytes", std::to_string(peak));
            EXPECT_LE(peak, 1u << 20) << "peak " << peak << " bytes for a file of " << file.size();
            if (reading.valuesComplete) {
                EXPECT_EQ(installRoot(wanted), regcasesLikeRoot());
            }
        }
    }
}

} // namespace
