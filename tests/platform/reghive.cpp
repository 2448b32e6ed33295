/*
 * Gives one test a registry filled from .reg text, through two builds of the same class chosen by
 * _WIN32. On Windows the constructor parses the text into a tree, and a recursive walk creates its
 * keys beneath a name unique to the object, which the destructor later deletes. Elsewhere the text
 * goes into a temporary directory, the XDG variables are pointed there, and the destructor puts
 * their old values back. Tests pass their paths through locate or below, which add the unique name
 * on Windows and return the path unchanged elsewhere.
 */
#include "reghive.h"

#include "formats/regfile.h"

#ifdef _WIN32

#include <windows.h>

#include <atomic>
#include <vector>

namespace {

const wchar_t *wide(const std::u16string &text)
{
    // wchar_t is 16 bits wide on Windows, so the text needs no conversion or copy. The pointer is
    // valid only while text lives and is not modified.
    return reinterpret_cast<const wchar_t *>(text.c_str());
}

std::vector<std::u16string> split(const std::u16string &path)
{
    std::vector<std::u16string> names;
    formats::regtree::splitKeyPath(path, names);
    return names;
}

std::u16string join(const std::vector<std::u16string> &names)
{
    std::u16string path;
    for (const std::u16string &name : names)
        path += (path.empty() ? u"" : u"\\") + name;
    return path;
}

// Where a key path of a hive file lies here. HKEY_LOCAL_MACHINE: unique inserted after
// Software, or after Software\Wow6432Node and Software\Classes (keys every registry has).
// HKEY_CURRENT_USER: the whole path below Software\unique, so that no Wow6432Node appears
// directly under Software, where it would change what every 32-bit program sees.
std::u16string relocate(std::vector<std::u16string> names, bool machine,
                        const std::u16string &unique)
{
    using formats::regtree::equalNames;
    // An empty result marks a path outside Software, for which writeTree creates nothing.
    if (names.empty() || !equalNames(names[0], u"Software"))
        return {};
    if (!machine) {
        names.insert(names.begin(), {u"Software", unique});
        return join(names);
    }
    const bool nested = names.size() > 1 &&
                        (equalNames(names[1], u"Wow6432Node") || equalNames(names[1], u"Classes"));
    names.insert(names.begin() + (nested ? 2 : 1), unique);
    return join(names);
}

// path holds the names from the root down to key: each child is pushed before its subtree is
// written and popped after it. An error returns without the pop, which is harmless because the
// whole walk then ends.
LONG writeTree(HKEY root, const formats::regtree::Tree &tree, formats::regtree::KeyId key,
               std::vector<std::u16string> &path, bool machine, const std::u16string &unique)
{
    for (const formats::regtree::KeyId child : tree.children(key)) {
        path.push_back(tree.name(child));
        const std::u16string target = relocate(path, machine, unique);
        if (!target.empty()) {
            HKEY created = nullptr;
            LONG status =
                RegCreateKeyExW(root, wide(target), 0, nullptr, 0, KEY_ALL_ACCESS | KEY_WOW64_64KEY,
                                nullptr, &created, nullptr);
            if (status != ERROR_SUCCESS)
                return status;
            for (const formats::regtree::Value &value : tree.values(child)) {
                status = RegSetValueExW(created, wide(value.name), 0, value.type, value.data.data(),
                                        static_cast<DWORD>(value.data.size()));
                // Leaves the loop rather than the function, so that the key is closed before the
                // error is returned.
                if (status != ERROR_SUCCESS)
                    break;
            }
            RegCloseKey(created);
            if (status != ERROR_SUCCESS)
                return status;
        }
        if (const LONG status = writeTree(root, tree, child, path, machine, unique))
            return status;
        path.pop_back();
    }
    return ERROR_SUCCESS;
}

} // namespace

RegHive::RegHive(const std::string &file, bool machine) : m_machine(machine)
{
    static std::atomic<int> counter{0};
    // The process id and tick count separate test processes; the counter separates hives made
    // within the same tick.
    const std::string unique = "photoplugin-test-" + std::to_string(GetCurrentProcessId()) + "-" +
                               std::to_string(GetTickCount()) + "-" + std::to_string(counter++);
    m_unique.assign(unique.begin(), unique.end());
    formats::regtree::Tree root;
    if (!formats::regfile::parse(file, machine ? u"HKEY_LOCAL_MACHINE" : u"HKEY_CURRENT_USER",
                                 root)) {
        m_error = "not a .reg file";
        return;
    }
    std::vector<std::u16string> path;
    const LONG status = writeTree(machine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER, root,
                                  formats::regtree::kRootKey, path, machine, m_unique);
    // The constructor still completes on an error, so the destructor runs and removes the keys
    // written up to then.
    if (status != ERROR_SUCCESS)
        m_error = "writing the test keys failed with error " + std::to_string(status);
}

RegHive::~RegHive()
{
    const HKEY root = m_machine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
    std::vector<const wchar_t *> parents = {L"Software"};
    if (m_machine)
        parents.insert(parents.end(), {L"Software\\Wow6432Node", L"Software\\Classes"});
    for (const wchar_t *parent : parents) {
        HKEY key = nullptr;
        if (RegOpenKeyExW(root, parent, 0, KEY_ALL_ACCESS | KEY_WOW64_64KEY, &key) ==
            ERROR_SUCCESS) {
            // The result is ignored because a hive need not have put a key below each of these
            // parents.
            RegDeleteTreeW(key, wide(m_unique));
            RegCloseKey(key);
        }
    }
}

std::u16string RegHive::locate(const std::u16string &path) const
{
    return relocate(split(path), m_machine, m_unique);
}

bool runningUnderWine()
{
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    // Wine's ntdll exports this function and the one of Windows does not.
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

std::u16string RegHive::below(const std::u16string &path) const
{
    return m_unique + u"\\" + path;
}

#else

#include <cstdlib>

namespace {

std::optional<std::string> environment(const char *name)
{
    // Copied at once, since a later setenv may invalidate the pointer. An unset variable stays
    // distinct from an empty one, so restore can unset it again.
    const char *value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

void restore(const char *name, const std::optional<std::string> &value)
{
    if (value)
        setenv(name, value->c_str(), 1);
    else
        unsetenv(name);
}

} // namespace

RegHive::RegHive(const std::string &file, bool machine)
    : m_savedDirs(environment("XDG_CONFIG_DIRS")), m_savedHome(environment("XDG_CONFIG_HOME"))
{
    const std::string system = (m_directory.path() / "system").string();
    const std::string home = (m_directory.path() / "home").string();
    // A relative entry comes first: it does not count as the first directory.
    setenv("XDG_CONFIG_DIRS", ("relative:" + system + ":/nonexistent").c_str(), 1);
    setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    m_directory.write(machine ? "system/photoplugin/HKEY_LOCAL_MACHINE.reg"
                              : "home/photoplugin/HKEY_CURRENT_USER.reg",
                      file);
}

RegHive::~RegHive()
{
    // Runs before the members are destroyed, so the variables stop naming the directory before
    // m_directory goes.
    restore("XDG_CONFIG_DIRS", m_savedDirs);
    restore("XDG_CONFIG_HOME", m_savedHome);
}

std::u16string RegHive::locate(const std::u16string &path) const
{
    return path;
}

bool runningUnderWine()
{
    return false;
}

std::u16string RegHive::below(const std::u16string &path) const
{
    return path;
}

#endif
