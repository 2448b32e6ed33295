// The registry read from .reg hive files. HKEY_LOCAL_MACHINE is
// photoplugin/HKEY_LOCAL_MACHINE.reg in the first directory of XDG_CONFIG_DIRS; a user's
// HKEY_CURRENT_USER is photoplugin/HKEY_CURRENT_USER.reg in that user's configuration
// directory. The machine's hive is read when a key is opened under a predefined root and kept
// while its file stays unchanged; the keys opened from it share that reading (its 32-bit view
// looks at the keys beside the way). A user's hive, which can be large and whose keys are found
// by their names alone, is never held: each open reads the file in pieces for the keys on the
// way to the key opened and that key's first few values, and a value beyond those is read for
// itself, so that what stays of the file is the answers.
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
#include <memory>
#include <mutex>
#include <vector>

namespace platform::native {

namespace {

using handletable::Kind;

constexpr const char *kHiveDirectory = "/photoplugin/";

struct OpenKey : handletable::Object
{
    // The keys of the hive: all of them, or of a user's hive those on the way to this key.
    std::shared_ptr<const formats::regtree::Tree> hiveRoot;
    // A user's hive file, from which the keys below this one and its values are read, the state
    // it was read in, and whether hiveRoot holds all of this key's values.
    std::string userHive;
    FileState userState;
    bool valuesComplete = false;
    formats::regtree::KeyId key = formats::regtree::kRootKey;
    formats::regtree::Hive hive = formats::regtree::Hive::LocalMachine;
    std::vector<std::u16string> path;
    formats::regtree::View view = formats::regtree::View::Bits32;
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
// as its tree; of a user's only that it was found readable, with a header.
struct KeptHive
{
    std::string path;
    FileState state;
    std::shared_ptr<const formats::regtree::Tree> root;
};

// The hives read last, most recent first: opening keys of an unchanged file neither reads nor
// parses it again. Keys opened from an older reading keep that reading alive.
constexpr std::size_t kKeptHives = 4;

using KeptHives = RecentValues<KeptHive>;

// Keeps hive first, in place of an older reading of the same file.
void keepHive(KeptHives &kept, const KeptHive &hive)
{
    kept.forget([&](const KeptHive &old) { return old.path == hive.path; });
    kept.keep(hive);
}

// Made on first use: the module's start-up reads hives before this file's own initialisers
// may have run.
KeptHives &keptHives()
{
    static KeptHives instance(kKeptHives);
    return instance;
}

std::shared_ptr<const formats::regtree::Tree> emptyHive(formats::regtree::Hive hive)
{
    auto root = std::make_shared<formats::regtree::Tree>();
    if (hive == formats::regtree::Hive::LocalMachine)
        formats::regtree::addMachineViewKeys(*root);
    return root;
}

constexpr char16_t kUserRootName[] = u"HKEY_CURRENT_USER";

// The bytes of an open hive file, up to the size it had when it was opened: a file that grows
// meanwhile costs no more time.
class HiveReader : public formats::regfile::Reader
{
public:
    HiveReader(int descriptor, off_t size)
        : m_descriptor(descriptor), m_left(static_cast<std::uint64_t>(size))
    {}
    ~HiveReader() override { close(m_descriptor); }
    HiveReader(const HiveReader &) = delete;
    HiveReader &operator=(const HiveReader &) = delete;

    std::size_t read(char *buffer, std::size_t size) override
    {
        const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(size, m_left));
        for (;;) {
            const ssize_t count = wanted ? ::read(m_descriptor, buffer, wanted) : 0;
            if (count < 0 && errno == EINTR)
                continue;
            if (count < 0)
                m_failed = true;
            const std::size_t got = count > 0 ? static_cast<std::size_t>(count) : 0;
            m_left -= got;
            return got;
        }
    }
    bool failed() const { return m_failed; }

private:
    int m_descriptor;
    std::uint64_t m_left;
    bool m_failed = false;
};

// The user's hive file at path opened for reading, as its reader, when it is a readable regular
// file; else the hive it stands for (kErrorSuccess: a missing file, an empty hive) or the error.
formats::Win32Error openUserHive(const std::string &path, const FileState *checked,
                                 std::unique_ptr<HiveReader> &reader, FileState &state, bool report)
{
    int descriptor = -1;
    const FileStatus status = openRegularFile(path, kLargestHiveFile, descriptor, state, checked);
    if (const std::u16string refusal = refusalText(status, path); report && !refusal.empty())
        calls().writeDebugOutput(refusal);
    switch (status) {
    case FileStatus::Ok:
        reader = std::make_unique<HiveReader>(descriptor, state.size);
        return formats::kErrorSuccess;
    case FileStatus::Missing:
    case FileStatus::NotRegular:
        return formats::kErrorSuccess;
    case FileStatus::TooLarge:
    case FileStatus::Unreadable:
        break;
    }
    return formats::kErrorAccessDenied;
}

// The hive of the file at path, as the kept hive's root (the machine's hive); of a user's, only
// whether it can be read (its header looked at): a missing file (or anything that is not a
// regular file) is an empty hive.
formats::Win32Error loadHive(const std::string &path, formats::regtree::Hive hive, KeptHive &loaded)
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
            return formats::kErrorSuccess;
        }
    }
    if (hive == formats::regtree::Hive::CurrentUser) {
        std::unique_ptr<HiveReader> reader;
        FileState state = now;
        if (const formats::Win32Error error =
                openUserHive(path, examined ? &now : nullptr, reader, state, true))
            return error;
        if (reader && state.size > 0 && !formats::regfile::hasHeader(*reader))
            return reader->failed() ? formats::kErrorAccessDenied : formats::kErrorBadDatabase;
        loaded = {path, state, nullptr};
        if (reader)
            keepHive(kept, loaded);
        return formats::kErrorSuccess;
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
        loaded = {path, now, emptyHive(hive)};
        return formats::kErrorSuccess;
    case FileStatus::TooLarge:
    case FileStatus::Unreadable:
        return formats::kErrorAccessDenied;
    }
    auto parsed = std::make_shared<formats::regtree::Tree>();
    if (!bytes->empty() && !formats::regfile::parse(*bytes, u"HKEY_LOCAL_MACHINE", *parsed))
        return formats::kErrorBadDatabase;
    formats::regtree::addMachineViewKeys(*parsed);
    loaded = {path, state, std::move(parsed)};
    keepHive(kept, loaded);
    return formats::kErrorSuccess;
}

formats::Win32Error loadUserHive(uid_t uid, std::string &path)
{
    std::string directory;
    if (!userConfigDirectory(uid, directory))
        return formats::kErrorFileNotFound;
    path = directory + kHiveDirectory + "HKEY_CURRENT_USER.reg";
    KeptHive loaded;
    return loadHive(path, formats::regtree::Hive::CurrentUser, loaded);
}

// What an open of a key of a user's hive keeps of the values of the key: those whose data
// together takes no more than this (most keys), the others are read when asked for.
constexpr std::size_t kValueBudget = 16 << 10;

// A reading of a user's hive kept: the file and its state, what was asked (the way's folded
// names, and the value's, or none for the key's first values), what it read.
struct WayRead
{
    std::string path;
    FileState state;
    std::u16string asked;
    std::shared_ptr<const formats::regtree::Tree> keys;
    bool valuesComplete = false;
};

// The readings last made, most recent first: opening the same key of an unchanged hive again
// reads nothing. They hold only what they read.
constexpr std::size_t kKeptWays = 8;

using KeptWays = RecentValues<WayRead>;

KeptWays &keptWays()
{
    static KeptWays instance(kKeptWays);
    return instance;
}

// The keys of tree on the way alone, without the values that a reading over its budget read.
std::shared_ptr<formats::regtree::Tree> wayOnly(const formats::regtree::Tree &tree,
                                                const std::vector<std::u16string> &way)
{
    auto keys = std::make_shared<formats::regtree::Tree>();
    formats::regtree::KeyId from = formats::regtree::kRootKey;
    formats::regtree::KeyId to = formats::regtree::kRootKey;
    for (const std::u16string &name : way) {
        if ((from = tree.child(from, name)) == formats::regtree::kNoKey)
            break;
        to = keys->addChild(to, tree.name(from));
    }
    return keys;
}

// Of a user's hive at path, the keys on the way to the key whose names below the root are way,
// with that key's first values, or (valueName given) with that one value.
formats::Win32Error userKeys(const std::string &path, const std::vector<std::u16string> &way,
                             const std::u16string *valueName, WayRead &found)
{
    std::u16string asked;
    for (const std::u16string &name : way)
        asked += formats::regtree::foldCase(name) + u'\\';
    if (valueName)
        asked += u'\0' + formats::regtree::foldCase(*valueName);
    KeptWays &kept = keptWays();
    const std::lock_guard<std::mutex> lock(kept.lock());
    FileState now;
    const bool examined = statFile(path, now);
    if (examined) {
        if (const WayRead *read = kept.find([&](const WayRead &candidate) {
                return candidate.path == path && candidate.state == now && candidate.asked == asked;
            })) {
            found = *read;
            return formats::kErrorSuccess;
        }
    }
    std::unique_ptr<HiveReader> reader;
    FileState state = now;
    if (const formats::Win32Error error =
            openUserHive(path, examined ? &now : nullptr, reader, state, false))
        return error;
    auto keys = std::make_shared<formats::regtree::Tree>();
    formats::regfile::KeyReading reading;
    if (reader) {
        formats::regfile::KeyRequest request{kUserRootName, way};
        request.values = valueName ? formats::regfile::KeyRequest::Values::One
                                   : formats::regfile::KeyRequest::Values::All;
        request.valueName = valueName ? std::u16string_view(*valueName) : std::u16string_view();
        request.valueBudget = kValueBudget;
        reading = formats::regfile::readKey(*reader, request, *keys);
        if (reader->failed())
            return formats::kErrorAccessDenied;
        if (!reading.header && state.size > 0)
            return formats::kErrorBadDatabase;
    }
    if (!reading.valuesComplete)
        keys = wayOnly(*keys, way);
    found = {path, state, std::move(asked), std::move(keys), reading.valuesComplete};
    kept.keep(found);
    return formats::kErrorSuccess;
}

// The key a handle stands for: a predefined root (its hive read now) or an open key.
formats::Win32Error resolve(RegistryHandle handle, OpenKey &key)
{
    if (handle == kLocalMachine || handle == kCurrentUser) {
        key.hive = handle == kLocalMachine ? formats::regtree::Hive::LocalMachine
                                           : formats::regtree::Hive::CurrentUser;
        if (handle == kCurrentUser) {
            if (const formats::Win32Error error = loadUserHive(geteuid(), key.userHive))
                return error;
            key.valuesComplete = false;
        } else {
            KeptHive loaded;
            if (const formats::Win32Error error =
                    loadHive(systemConfigDirectory() + kHiveDirectory + "HKEY_LOCAL_MACHINE.reg",
                             key.hive, loaded))
                return error;
            key.hiveRoot = std::move(loaded.root);
        }
        key.key = formats::regtree::kRootKey;
        key.view = formats::regtree::View::Bits32; // as a 32-bit program sees the registry
        return formats::kErrorSuccess;
    }
    const auto open = std::static_pointer_cast<const OpenKey>(
        handletable::find(static_cast<std::uintptr_t>(handle), Kind::RegistryKey));
    if (!open)
        return formats::kErrorInvalidHandle;
    key.hiveRoot = open->hiveRoot;
    key.userHive = open->userHive;
    key.userState = open->userState;
    key.valuesComplete = open->valuesComplete;
    key.key = open->key;
    key.hive = open->hive;
    key.path = open->path;
    key.view = open->view;
    return formats::kErrorSuccess;
}

RegistryHandle addKey(std::shared_ptr<OpenKey> key)
{
    return static_cast<RegistryHandle>(handletable::add(Kind::RegistryKey, std::move(key)));
}

} // namespace

formats::Win32Error openRegistryKey(RegistryHandle root, const std::u16string &subKey,
                                    std::uint32_t access, RegistryHandle &key)
{
    OpenKey parent;
    if (const formats::Win32Error error = resolve(root, parent))
        return error;
    auto opened = std::make_shared<OpenKey>();
    opened->hiveRoot = parent.hiveRoot;
    opened->userHive = parent.userHive;
    if (!parent.userHive.empty()) {
        // Of a user's hive only the way to the key asked for (a path that splitKeyPath refuses
        // fails below as it does over the whole tree).
        std::vector<std::u16string> way = parent.path;
        std::vector<std::u16string> names;
        if (formats::regtree::splitKeyPath(subKey, names) == formats::kErrorSuccess)
            way.insert(way.end(), names.begin(), names.end());
        WayRead read;
        if (const formats::Win32Error error = userKeys(parent.userHive, way, nullptr, read))
            return error;
        opened->hiveRoot = std::move(read.keys);
        opened->userState = read.state;
        opened->valuesComplete = read.valuesComplete;
    }
    opened->view = (access & kKeyWow64_64Key)   ? formats::regtree::View::Bits64
                   : (access & kKeyWow64_32Key) ? formats::regtree::View::Bits32
                                                : parent.view;
    if (const formats::Win32Error error =
            formats::regtree::findKey(*opened->hiveRoot, parent.hive, parent.path, subKey,
                                      opened->view, opened->key, opened->path))
        return error;
    key = addKey(std::move(opened));
    return formats::kErrorSuccess;
}

formats::Win32Error queryRegistryValue(RegistryHandle key, const std::u16string &valueName,
                                       void *data, std::uint32_t &size, std::uint32_t &type)
{
    OpenKey open;
    if (const formats::Win32Error error = resolve(key, open))
        return error;
    if (!open.userHive.empty()) {
        // The values read with the key answer while the file stays as it was; else the value is
        // read for itself from the file as it is now.
        FileState now;
        if (!open.valuesComplete || !statFile(open.userHive, now) || now != open.userState) {
            WayRead read;
            if (const formats::Win32Error error =
                    userKeys(open.userHive, open.path, &valueName, read))
                return error;
            formats::regtree::KeyId found = formats::regtree::kNoKey;
            std::vector<std::u16string> spelt;
            if (formats::regtree::findKey(*read.keys, formats::regtree::Hive::CurrentUser,
                                          open.path, u"", formats::regtree::View::Bits64, found,
                                          spelt) != formats::kErrorSuccess)
                return formats::kErrorFileNotFound;
            return formats::regtree::readValue(read.keys->value(found, valueName), data, size,
                                               type);
        }
    }
    return formats::regtree::readValue(open.hiveRoot->value(open.key, valueName), data, size, type);
}

formats::Win32Error closeRegistryKey(RegistryHandle key)
{
    if (key == kLocalMachine || key == kCurrentUser)
        return formats::kErrorSuccess;
    return handletable::remove(static_cast<std::uintptr_t>(key), Kind::RegistryKey)
               ? formats::kErrorSuccess
               : formats::kErrorInvalidHandle;
}

formats::Win32Error openCurrentUserRegistry(std::uint32_t, RegistryHandle &key)
{
    auto opened = std::make_shared<OpenKey>();
    opened->hive = formats::regtree::Hive::CurrentUser;
    if (const formats::Win32Error error = loadUserHive(registryUserOfThread(), opened->userHive))
        return error;
    opened->key = formats::regtree::kRootKey;
    key = addKey(std::move(opened));
    return formats::kErrorSuccess;
}

} // namespace platform::native
