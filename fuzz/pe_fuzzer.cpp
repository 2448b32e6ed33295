// Any bytes as a PE file whose version resource is read and queried, and as a version tree.
// Every answer must lie inside its buffer; the buffers have exactly their size, so the
// sanitizers catch any read past them.
#include "formats/bytesource.h"
#include "formats/versioninfo.h"
#include "formats/versiontree.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

using namespace formats::versionlib;

namespace {

const std::u16string kPaths[] = {
    u"",
    u"\\",
    u"\\VarFileInfo\\Translation",
    u"\\StringFileInfo\\040904B0\\FileVersion",
    u"\\stringfileinfo\\\\040904b0\\\\companyname\\",
    u"\\StringFileInfo\\040904B0\\FileVersion\\x",
    u"StringFileInfo",
};

void queryBlock(const unsigned char *block, std::size_t size)
{
    for (const std::u16string &path : kPaths) {
        const void *value = nullptr;
        std::uint32_t length = 0;
        if (queryVersionValue(block, path, &value, &length) &&
            static_cast<std::size_t>(static_cast<const unsigned char *>(value) - block) > size)
            __builtin_trap();
    }
}

void readAsFile(const std::uint8_t *data, std::size_t size)
{
    const MemorySource file(data, size);
    const std::uint32_t needed = versionInfoSize(file);
    if (needed == 0)
        return;
    const auto block = std::make_unique<unsigned char[]>(needed);
    if (!copyVersionInfo(file, needed, block.get()))
        __builtin_trap();
    queryBlock(block.get(), needed);
    // A buffer too short for the tree gets a cut tree, which queries must not leave.
    const std::uint32_t shorter = needed / 4 + 2;
    const auto cut = std::make_unique<unsigned char[]>(shorter);
    copyVersionInfo(file, shorter, cut.get());
    queryBlock(cut.get(), shorter);
}

void readAsTree(const std::uint8_t *data, std::size_t size)
{
    const auto tree = std::make_unique<unsigned char[]>(size);
    std::copy(data, data + size, tree.get());
    isWellFormedVersionTree(tree.get(), size);
    for (const std::u16string &path : kPaths) {
        const auto value = findVersionValue(tree.get(), size, path);
        if (value && value->offset > size)
            __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    readAsFile(data, size);
    readAsTree(data, size);
    return 0;
}
