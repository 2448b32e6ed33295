// The registry read from .reg hive files. HKEY_LOCAL_MACHINE is
// photoplugin/HKEY_LOCAL_MACHINE.reg in the first directory of XDG_CONFIG_DIRS; a user's
// HKEY_CURRENT_USER is photoplugin/HKEY_CURRENT_USER.reg in that user's configuration
// directory. A hive is read when a key is opened under a predefined root and kept while its file
// stays unchanged; the keys opened from it share that reading. The machine's hive is parsed into
// a tree whole (its 32-bit view looks at the keys beside the way); of a user's hive, which
// can be large and whose keys are found by their names alone, each open reads from the file's
// bytes only the keys on the way to the key opened and that key's values.
#include "platform/calls.h"
#include "platform/registry.h"

#include "formats/regfile.h"
#include "platform/linux/handletable_linux.h"
#include "platform/linux/regularfile_linux.h"
#include "platform/linux/support_linux.h"
#include "platform/linux/token_linux.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace platform::native {

namespace {

using handletable::Kind;

constexpr const char *kHiveDirectory = "/photoplugin/";

struct OpenKey : handletable::Object
{
    // The keys of the hive: all of them, or of a user's hive those on the way to this key.
    std::shared_ptr<const regtree::Tree> hiveRoot;
    // A user's hive file as read, from which the keys below this one are read.
    std::shared_ptr<const std::string> userHive;
    regtree::KeyId key = regtree::kRootKey;
    regtree::Hive hive = regtree::Hive::LocalMachine;
    std::vector<std::u16string> path;
    regtree::View view = regtree::View::Bits32;
};

bool isAbsolute(const char *path)
{
    return path && path[0] == '/';
}

// The first absolute directory of XDG_CONFIG_DIRS, else /etc/xdg.
std::string systemConfigDirectory()
{
    if (const char *list = std::getenv("XDG_CONFIG_DIRS")) {
        const std::string dirs(list);
        std::size_t start = 0;
        while (start <= dirs.size()) {
            std::size_t end = dirs.find(':', start);
            if (end == std::string::npos)
                end = dirs.size();
            const std::string entry = dirs.substr(start, end - start);
            if (isAbsolute(entry.c_str()))
                return entry;
            start = end + 1;
        }
    }
    return "/etc/xdg";
}

bool homeFromPasswordDatabase(uid_t uid, std::string &home)
{
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd *found = nullptr;
    while (getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == ERANGE)
        buffer.resize(buffer.size() * 2);
    if (!found || !isAbsolute(found->pw_dir))
        return false;
    home = found->pw_dir;
    return true;
}

// The configuration directory of a user: XDG_CONFIG_HOME (else ~/.config) for the process's
// own user, the home directory of the password database + /.config for any other.
bool userConfigDirectory(uid_t uid, std::string &directory)
{
    if (uid == geteuid()) {
        if (const char *configured = std::getenv("XDG_CONFIG_HOME"); isAbsolute(configured)) {
            directory = configured;
            return true;
        }
        if (const char *home = std::getenv("HOME"); isAbsolute(home)) {
            directory = std::string(home) + "/.config";
            return true;
        }
    }
    std::string home;
    if (!homeFromPasswordDatabase(uid, home))
        return false;
    directory = home + "/.config";
    return true;
}

// A hive read before, kept as long as its file stays in the state it was read in: the machine's
// as its tree, a user's as its bytes.
struct KeptHive
{
    std::string path;
    FileState state;
    std::shared_ptr<const regtree::Tree> root;
    std::shared_ptr<const std::string> bytes;
};

// The hives read last, most recent first: opening keys of an unchanged file neither reads nor
// parses it again. Keys opened from an older reading keep that reading alive.
constexpr std::size_t kKeptHives = 4;

using KeptHives = RecentValues<KeptHive>;

// Made on first use: the module's start-up reads hives before this file's own initialisers
// may have run.
KeptHives &keptHives()
{
    static KeptHives instance(kKeptHives);
    return instance;
}

std::shared_ptr<const regtree::Tree> emptyHive(regtree::Hive hive)
{
    auto root = std::make_shared<regtree::Tree>();
    if (hive == regtree::Hive::LocalMachine)
        regtree::addMachineViewKeys(*root);
    return root;
}

constexpr char16_t kUserRootName[] = u"HKEY_CURRENT_USER";

// The hive of the file at path, as the kept hive's root (the machine's hive) or bytes (a
// user's): a missing file (or anything that is not a regular file) is an empty hive.
Win32Error loadHive(const std::string &path, regtree::Hive hive, KeptHive &loaded)
{
    KeptHives &kept = keptHives();
    const std::lock_guard<std::mutex> lock(kept.lock());
    FileState now;
    const bool examined = statFile(path, now);
    if (examined) {
        if (const KeptHive *found = kept.find([&](const KeptHive &candidate) {
                return candidate.path == path && candidate.state == now;
            })) {
            loaded = *found;
            return kErrorSuccess;
        }
    }
    auto bytes = std::make_shared<std::string>();
    FileState state;
    const FileStatus status =
        readRegularFile(path, kLargestHiveFile, *bytes, state, examined ? &now : nullptr);
    if (const std::u16string refusal = refusalText(status, path); !refusal.empty())
        calls().writeDebugOutput(refusal);
    switch (status) {
    case FileStatus::Ok:
        break;
    case FileStatus::Missing:
    case FileStatus::NotRegular:
        loaded = {path, now, emptyHive(hive), std::make_shared<std::string>()};
        return kErrorSuccess;
    case FileStatus::TooLarge:
    case FileStatus::Unreadable:
        return kErrorAccessDenied;
    }
    loaded = {path, state, nullptr, nullptr};
    if (hive == regtree::Hive::CurrentUser) {
        if (!bytes->empty() && !regfile::hasHeader(*bytes))
            return kErrorBadDatabase;
        loaded.bytes = std::move(bytes);
    } else {
        auto parsed = std::make_shared<regtree::Tree>();
        if (!bytes->empty() && !regfile::parse(*bytes, u"HKEY_LOCAL_MACHINE", *parsed))
            return kErrorBadDatabase;
        regtree::addMachineViewKeys(*parsed);
        loaded.root = std::move(parsed);
    }
    kept.forget([&](const KeptHive &old) { return old.path == path; });
    kept.keep(loaded);
    return kErrorSuccess;
}

Win32Error loadUserHive(uid_t uid, std::shared_ptr<const std::string> &bytes)
{
    std::string directory;
    if (!userConfigDirectory(uid, directory))
        return kErrorFileNotFound;
    KeptHive loaded;
    const Win32Error error = loadHive(directory + kHiveDirectory + "HKEY_CURRENT_USER.reg",
                                      regtree::Hive::CurrentUser, loaded);
    bytes = std::move(loaded.bytes);
    return error;
}

// A way read from a user's hive before: the reading it was read from, the way's folded names,
// what it read.
struct WayRead
{
    std::weak_ptr<const std::string> bytes;
    std::u16string way;
    std::shared_ptr<const regtree::Tree> keys;
};

// The ways read last, most recent first: opening the same key of an unchanged hive again reads
// nothing. A reading no key and no kept hive holds any longer is gone, and its ways with it.
constexpr std::size_t kKeptWays = 8;

using KeptWays = RecentValues<WayRead>;

KeptWays &keptWays()
{
    static KeptWays instance(kKeptWays);
    return instance;
}

// The keys of a user's hive on the way to the key whose names below the root are way, with that
// key's values.
std::shared_ptr<const regtree::Tree> userKeys(const std::shared_ptr<const std::string> &bytes,
                                              const std::vector<std::u16string> &way)
{
    std::u16string folded;
    for (const std::u16string &name : way)
        folded += regtree::foldCase(name) + u'\\';
    KeptWays &kept = keptWays();
    const std::lock_guard<std::mutex> lock(kept.lock());
    kept.forget([](const WayRead &read) { return read.bytes.expired(); });
    if (const WayRead *read = kept.find([&](const WayRead &candidate) {
            return candidate.bytes.lock() == bytes && candidate.way == folded;
        }))
        return read->keys;
    auto keys = std::make_shared<regtree::Tree>();
    if (!bytes->empty())
        regfile::parseKey(*bytes, kUserRootName, way, *keys);
    kept.keep({bytes, std::move(folded), keys});
    return keys;
}

// The key a handle stands for: a predefined root (its hive read now) or an open key.
Win32Error resolve(RegistryHandle handle, OpenKey &key)
{
    if (handle == kLocalMachine || handle == kCurrentUser) {
        key.hive =
            handle == kLocalMachine ? regtree::Hive::LocalMachine : regtree::Hive::CurrentUser;
        if (handle == kCurrentUser) {
            if (const Win32Error error = loadUserHive(geteuid(), key.userHive))
                return error;
        } else {
            KeptHive loaded;
            if (const Win32Error error =
                    loadHive(systemConfigDirectory() + kHiveDirectory + "HKEY_LOCAL_MACHINE.reg",
                             key.hive, loaded))
                return error;
            key.hiveRoot = std::move(loaded.root);
        }
        key.key = regtree::kRootKey;
        key.view = regtree::View::Bits32; // as a 32-bit program sees the registry
        return kErrorSuccess;
    }
    const auto open = std::static_pointer_cast<const OpenKey>(
        handletable::find(static_cast<std::uintptr_t>(handle), Kind::RegistryKey));
    if (!open)
        return kErrorInvalidHandle;
    key.hiveRoot = open->hiveRoot;
    key.userHive = open->userHive;
    key.key = open->key;
    key.hive = open->hive;
    key.path = open->path;
    key.view = open->view;
    return kErrorSuccess;
}

RegistryHandle addKey(std::shared_ptr<OpenKey> key)
{
    return static_cast<RegistryHandle>(handletable::add(Kind::RegistryKey, std::move(key)));
}

} // namespace

Win32Error openRegistryKey(RegistryHandle root, const std::u16string &subKey, std::uint32_t access,
                           RegistryHandle &key)
{
    OpenKey parent;
    if (const Win32Error error = resolve(root, parent))
        return error;
    auto opened = std::make_shared<OpenKey>();
    opened->hiveRoot = parent.hiveRoot;
    opened->userHive = parent.userHive;
    opened->hive = parent.hive;
    if (parent.userHive) {
        // Of a user's hive only the way to the key asked for (a path that splitKeyPath refuses
        // fails below as it does over the whole tree).
        std::vector<std::u16string> way = parent.path;
        std::vector<std::u16string> names;
        if (regtree::splitKeyPath(subKey, names) == kErrorSuccess)
            way.insert(way.end(), names.begin(), names.end());
        opened->hiveRoot = userKeys(parent.userHive, way);
    }
    opened->view = (access & kKeyWow64_64Key)   ? regtree::View::Bits64
                   : (access & kKeyWow64_32Key) ? regtree::View::Bits32
                                                : parent.view;
    if (const Win32Error error = regtree::findKey(*opened->hiveRoot, parent.hive, parent.path,
                                                  subKey, opened->view, opened->key, opened->path))
        return error;
    key = addKey(std::move(opened));
    return kErrorSuccess;
}

Win32Error queryRegistryValue(RegistryHandle key, const std::u16string &valueName, void *data,
                              std::uint32_t &size, std::uint32_t &type)
{
    OpenKey open;
    if (const Win32Error error = resolve(key, open))
        return error;
    if (!open.hiveRoot) // a user's root, whose own values are read now
        open.hiveRoot = userKeys(open.userHive, open.path);
    return regtree::readValue(open.hiveRoot->value(open.key, valueName), data, size, type);
}

Win32Error closeRegistryKey(RegistryHandle key)
{
    if (key == kLocalMachine || key == kCurrentUser)
        return kErrorSuccess;
    return handletable::remove(static_cast<std::uintptr_t>(key), Kind::RegistryKey)
               ? kErrorSuccess
               : kErrorInvalidHandle;
}

Win32Error openCurrentUserRegistry(std::uint32_t, RegistryHandle &key)
{
    auto opened = std::make_shared<OpenKey>();
    opened->hive = regtree::Hive::CurrentUser;
    if (const Win32Error error = loadUserHive(registryUserOfThread(), opened->userHive))
        return error;
    opened->key = regtree::kRootKey;
    key = addKey(std::move(opened));
    return kErrorSuccess;
}

} // namespace platform::native
