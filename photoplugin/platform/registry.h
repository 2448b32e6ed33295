#pragma once

#include "formats/registrytypes.h"
#include "formats/win32error.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// A registry key handle as the system gives it; not owned. Windows: the HKEY value itself.
// Linux: one of the predefined roots or an entry of the backend's handle table.
enum class RegistryHandle : std::uintptr_t
{
};

constexpr RegistryHandle kNullRegistryHandle = RegistryHandle{0};
// The predefined roots, with the values Windows gives them.
constexpr RegistryHandle kCurrentUser =
    static_cast<RegistryHandle>(static_cast<std::uintptr_t>(std::intptr_t{-0x7FFFFFFF}));
constexpr RegistryHandle kLocalMachine =
    static_cast<RegistryHandle>(static_cast<std::uintptr_t>(std::intptr_t{-0x7FFFFFFE}));

// Access rights and view flags of a key open.
constexpr std::uint32_t kKeyQueryValue = 0x0001;
constexpr std::uint32_t kKeyRead = 0x20019;
constexpr std::uint32_t kKeyAllAccess = 0xF003F;
constexpr std::uint32_t kKeyWow64_64Key = 0x0100;
constexpr std::uint32_t kKeyWow64_32Key = 0x0200;

// Owns one open registry key and closes it through platform::calls().closeRegistryKey when
// destroyed; an empty object closes nothing.
class RegistryKey
{
public:
    RegistryKey() = default;
    explicit RegistryKey(RegistryHandle handle) : m_handle(handle) {}
    ~RegistryKey();
    RegistryKey(RegistryKey &&other) noexcept : m_handle(other.release()) {}
    RegistryKey &operator=(RegistryKey &&other) noexcept;
    RegistryKey(const RegistryKey &) = delete;
    RegistryKey &operator=(const RegistryKey &) = delete;

    // The handle, still owned by this object; kNullRegistryHandle when empty.
    RegistryHandle get() const { return m_handle; }
    // Gives up ownership: returns the handle and leaves this object empty.
    RegistryHandle release();
    // True when a key is held.
    explicit operator bool() const { return m_handle != kNullRegistryHandle; }

private:
    RegistryHandle m_handle = kNullRegistryHandle;
};

namespace native {

// The largest .reg hive file the Linux backend reads: more than a whole exported user hive
// needs, small enough that a file cannot exhaust a 32-bit host's memory.
constexpr std::size_t kLargestHiveFile = 64 << 20;

// Opens subKey (backslash-separated, empty for root itself) under root (a predefined root or an
// open key) with the given access and view flags (RegOpenKeyExW, options 0). kKeyWow64_32Key
// selects the 32-bit view, kKeyWow64_64Key the 64-bit one (it wins when both are given);
// without either, a predefined root is seen as a 32-bit program sees it and an open key keeps
// the view it was opened in. Sets key only on success; returns kErrorFileNotFound for a missing
// key, kErrorInvalidHandle for a null or closed root, kErrorBadPathname for a leading backslash.
// Linux: the keys come from the .reg hive files (see README). The machine's hive is read when a
// key is opened under a predefined root (read again only once it has changed), and keys opened
// from that key see the same reading. A user's hive is read as it is now, in pieces, at each
// open (unless the same key of the unchanged file was read last) for the keys on the way to the
// key opened and that key's first values, and by a query for a value beyond those: it costs
// time linear in its size and memory for the answers, nothing of the file is held. Only a regular
// file is read, opened without waiting: a FIFO, device, directory or socket is a missing file, an
// empty hive (with one debug line); a file of more than kLargestHiveFile bytes fails the open with
// kErrorAccessDenied (with one debug line), as an unreadable one does. The 32-bit view of
// HKEY_LOCAL_MACHINE is what a 32-bit program sees: wherever a key on the way has a subkey
// Wow6432Node, the way goes through it (HKEY_LOCAL_MACHINE\Software always has one), except in
// HKEY_LOCAL_MACHINE\Software\Classes, which both views share. HKEY_CURRENT_USER is the same in
// both views, as on 64-bit Windows, where HKEY_CURRENT_USER\Software is shared (wine redirects it
// too). Any access is granted: nothing writes.
formats::Win32Error openRegistryKey(RegistryHandle root, const std::u16string &subKey,
                                    std::uint32_t access, RegistryHandle &key);

// Reads the value valueName (empty: the key's default value) of an open key into data, which
// holds size bytes (RegQueryValueExW). On success sets type and size (the bytes written), the
// value's bytes as stored; a value of a string type whose last character is not NUL gets a NUL
// after it where data has room, not counted in size. When the value is larger than size bytes,
// returns kErrorMoreData, sets type and size (the bytes needed) and leaves data unchanged. A
// null data only asks for type and size. Other failures (kErrorFileNotFound for a missing
// value, kErrorInvalidHandle) change nothing.
formats::Win32Error queryRegistryValue(RegistryHandle key, const std::u16string &valueName,
                                       void *data, std::uint32_t &size, std::uint32_t &type);

// Closes an open key (RegCloseKey); closing a predefined root succeeds and does nothing.
// Returns kErrorInvalidHandle for null or for a value that is not an open key.
formats::Win32Error closeRegistryKey(RegistryHandle key);

// Opens the root of HKEY_CURRENT_USER of the user whom the calling thread impersonates, or of
// the process's user when it impersonates nobody (RegOpenCurrentUser), with the given access.
// Sets key only on success. Linux: that user's HKEY_CURRENT_USER hive file, its header read now; a
// missing file is an empty hive; kErrorFileNotFound when the user's home is unknown.
formats::Win32Error openCurrentUserRegistry(std::uint32_t access, RegistryHandle &key);

} // namespace native

} // namespace platform
