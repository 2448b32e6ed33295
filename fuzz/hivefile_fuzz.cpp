// Fuzzes registry reads as the module makes them: the bytes written as the machine hive file,
// keys opened and a value read through the platform's registry functions (open, size checks,
// decoding, parsing, kept hives), which must give what the .reg reader gives over the same
// bytes. Input: a hive file. Seeds: corpus/hivefile/.

#include "formats/regfile.h"
#include "fuzzsupport.h"
#include "platform/registry.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace platform;
using fuzzsupport::check;

struct Answer
{
    Win32Error openError = kErrorSuccess;
    Win32Error queryError = kErrorSuccess;
    std::uint32_t type = 0;
    std::vector<std::uint8_t> data;

    bool operator==(const Answer &other) const
    {
        return openError == other.openError && queryError == other.queryError &&
               type == other.type && data == other.data;
    }
};

constexpr std::u16string_view kKey = u"Software\\Torvanel";
constexpr std::u16string_view kValue = u"InstallRoot";

Answer throughTheBackend(std::uint32_t view)
{
    Answer answer;
    RegistryHandle key = kNullRegistryHandle;
    answer.openError =
        native::openRegistryKey(kLocalMachine, std::u16string(kKey), kKeyRead | view, key);
    if (answer.openError)
        return answer;
    answer.data.resize(520);
    std::uint32_t size = 520;
    answer.queryError = native::queryRegistryValue(key, std::u16string(kValue), answer.data.data(),
                                                   size, answer.type);
    answer.data.resize(answer.queryError ? 0 : size);
    check(native::closeRegistryKey(key) == kErrorSuccess);
    return answer;
}

// The answer of the .reg reader over the same bytes, for one view: parsed is null when the
// bytes are no hive.
Answer inMemory(const regtree::Tree *parsed, regtree::View view)
{
    Answer answer;
    if (!parsed) {
        answer.openError = kErrorBadDatabase;
        return answer;
    }
    regtree::KeyId found = regtree::kNoKey;
    std::vector<std::u16string> path;
    answer.openError =
        regtree::findKey(*parsed, regtree::Hive::LocalMachine, {}, kKey, view, found, path);
    if (answer.openError)
        return answer;
    answer.data.resize(520);
    std::uint32_t size = 520;
    answer.queryError =
        regtree::readValue(parsed->value(found, kValue), answer.data.data(), size, answer.type);
    answer.data.resize(answer.queryError ? 0 : size);
    return answer;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    // A new folder for every input, so a kept hive never stands for another input's file.
    static unsigned long counter = 0;
    const std::string directory = fuzzsupport::scratchDirectory() + "/" + std::to_string(++counter);
    const std::string folder = directory + "/photoplugin";
    const std::string name = folder + "/HKEY_LOCAL_MACHINE.reg";
    check(mkdir(directory.c_str(), 0700) == 0 && mkdir(folder.c_str(), 0700) == 0);
    fuzzsupport::writeFile(name, bytes);
    setenv("XDG_CONFIG_DIRS", directory.c_str(), 1);

    const Answer view32 = throughTheBackend(kKeyWow64_32Key);
    const Answer view64 = throughTheBackend(kKeyWow64_64Key);
    std::remove(name.c_str());
    rmdir(folder.c_str());
    rmdir(directory.c_str());
    regtree::Tree tree;
    const bool parsed = bytes.empty() || regfile::parse(bytes, u"HKEY_LOCAL_MACHINE", tree);
    regtree::addMachineViewKeys(tree);
    check(view32 == inMemory(parsed ? &tree : nullptr, regtree::View::Bits32));
    check(view64 == inMemory(parsed ? &tree : nullptr, regtree::View::Bits64));
    return 0;
}
