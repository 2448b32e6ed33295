// What a large hive costs in memory: the program counts the bytes it holds on the heap, so the
// figure is the same on a loaded machine and under the sanitizers.
#include "platform/regfile.h"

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

using namespace platform;

// The most the parse may hold beyond the file's own bytes, as a multiple of their size. Each
// key of the file below takes 4 to 5 bytes of text; a tree of one heap object and one map per
// key took more than 50 times that.
constexpr std::size_t kMostPerFileByte = 16;

TEST(RegFileMemory, DeepKeysCostASmallMultipleOfTheFile)
{
    std::string file = "Windows Registry Editor Version 5.00\n\n";
    for (int i = 0; file.size() < (4u << 20); ++i) {
        file += "[HKEY_CURRENT_USER\\Software\\K" + std::to_string(i);
        for (int depth = 0; depth < 200; ++depth)
            file += "\\k" + std::to_string(depth);
        file += "]\n";
    }
    file += "[HKEY_CURRENT_USER\\Software\\Torvanel]\n\"InstallRoot\"=\"E:\\\\Mine\"\n";

    const std::size_t before = g_held;
    g_peak = before;
    regtree::Tree tree;
    ASSERT_TRUE(regfile::parse(file, u"HKEY_CURRENT_USER", tree));
    const std::size_t peak = g_peak - before;
    const std::size_t kept = g_held - before;
    RecordProperty("peak_per_file_byte", std::to_string(peak / file.size()));
    RecordProperty("kept_per_file_byte", std::to_string(kept / file.size()));
    EXPECT_LE(peak, kMostPerFileByte * file.size())
        << "peak " << peak << " bytes for a file of " << file.size();
    EXPECT_LE(kept, peak);

    regtree::KeyId key = regtree::kNoKey;
    std::vector<std::u16string> path;
    ASSERT_EQ(regtree::findKey(tree, regtree::Hive::CurrentUser, {}, u"Software\\Torvanel",
                               regtree::View::Bits32, key, path),
              kErrorSuccess);
    EXPECT_TRUE(tree.value(key, u"InstallRoot"));
}

} // namespace
