// Fuzzes registry reads as the module makes them: the bytes written as the machine hive file
// and, moved to that root, as the user's, keys opened and a value read through the platform's
// registry functions (open, size checks, decoding, parsing, kept hives, a user's key read alone),
// which must give what the .reg reader gives over the whole of the same bytes. Input: a hive
// file. Seeds: corpus/hivefile/.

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
    formats::Win32Error openError = formats::kErrorSuccess;
    formats::Win32Error queryError = formats::kErrorSuccess;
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

// The value read through the backend from the key opened under root (by its whole path, or
// first Software and then Torvanel below it).
Answer throughTheBackend(std::uint32_t view, RegistryHandle root = kLocalMachine,
                         bool stepwise = false)
{
    Answer answer;
    RegistryHandle key = kNullRegistryHandle;
    if (stepwise) {
        RegistryHandle software = kNullRegistryHandle;
        answer.openError = native::openRegistryKey(root, u"Software", kKeyRead | view, software);
        if (answer.openError)
            return answer;
        answer.openError = native::openRegistryKey(software, u"Torvanel", kKeyRead | view, key);
        check(native::closeRegistryKey(software) == formats::kErrorSuccess);
    } else {
        answer.openError =
            native::openRegistryKey(root, std::u16string(kKey), kKeyRead | view, key);
    }
    if (answer.openError)
        return answer;
    answer.data.resize(520);
    std::uint32_t size = 520;
    answer.queryError = native::queryRegistryValue(key, std::u16string(kValue), answer.data.data(),
                                                   size, answer.type);
    answer.data.resize(answer.queryError ? 0 : size);
    check(native::closeRegistryKey(key) == formats::kErrorSuccess);
    return answer;
}

// The answer of the .reg reader over the same bytes, for one view: parsed is null when the
// bytes are no hive.
Answer inMemory(const formats::regtree::Tree *parsed, formats::regtree::View view,
                formats::regtree::Hive hive = formats::regtree::Hive::LocalMachine)
{
    Answer answer;
    if (!parsed) {
        answer.openError = formats::kErrorBadDatabase;
        return answer;
    }
    formats::regtree::KeyId found = formats::regtree::kNoKey;
    std::vector<std::u16string> path;
    answer.openError = formats::regtree::findKey(*parsed, hive, {}, kKey, view, found, path);
    if (answer.openError)
        return answer;
    answer.data.resize(520);
    std::uint32_t size = 520;
    answer.queryError = formats::regtree::readValue(parsed->value(found, kValue),
                                                    answer.data.data(), size, answer.type);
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
    const std::string userName = folder + "/HKEY_CURRENT_USER.reg";
    check(mkdir(directory.c_str(), 0700) == 0 && mkdir(folder.c_str(), 0700) == 0);
    fuzzsupport::writeFile(name, bytes);
    // The same text as the user's hive, its sections moved to that root.
    std::string userBytes(bytes);
    for (std::size_t at = 0; (at = userBytes.find("HKEY_LOCAL_MACHINE", at)) != std::string::npos;)
        userBytes.replace(at, 18, "HKEY_CURRENT_USER");
    fuzzsupport::writeFile(userName, userBytes);
    setenv("XDG_CONFIG_DIRS", directory.c_str(), 1);
    setenv("XDG_CONFIG_HOME", directory.c_str(), 1);

    const Answer view32 = throughTheBackend(kKeyWow64_32Key);
    const Answer view64 = throughTheBackend(kKeyWow64_64Key);
    // A user's hive answers the same whichever way its key is reached, and again.
    const Answer user = throughTheBackend(kKeyWow64_32Key, kCurrentUser);
    check(throughTheBackend(kKeyWow64_64Key, kCurrentUser) == user);
    check(throughTheBackend(kKeyWow64_32Key, kCurrentUser, true) == user);
    RegistryHandle userRoot = kNullRegistryHandle;
    if (native::openCurrentUserRegistry(kKeyRead, userRoot) == formats::kErrorSuccess) {
        check(throughTheBackend(kKeyWow64_32Key, userRoot, true) == user);
        check(native::closeRegistryKey(userRoot) == formats::kErrorSuccess);
    }
    std::remove(name.c_str());
    std::remove(userName.c_str());
    rmdir(folder.c_str());
    rmdir(directory.c_str());
    formats::regtree::Tree tree;
    const bool parsed =
        bytes.empty() || formats::regfile::parse(bytes, u"HKEY_LOCAL_MACHINE", tree);
    formats::regtree::addMachineViewKeys(tree);
    check(view32 == inMemory(parsed ? &tree : nullptr, formats::regtree::View::Bits32));
    check(view64 == inMemory(parsed ? &tree : nullptr, formats::regtree::View::Bits64));
    formats::regtree::Tree userTree;
    const bool userParsed =
        userBytes.empty() || formats::regfile::parse(userBytes, u"HKEY_CURRENT_USER", userTree);
    check(user == inMemory(userParsed ? &userTree : nullptr, formats::regtree::View::Bits32,
                           formats::regtree::Hive::CurrentUser));
    return 0;
}
