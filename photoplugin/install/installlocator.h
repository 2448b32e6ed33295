#pragma once

#include "platform/hresult.h"
#include "platform/registry.h"

#include <cstddef>
#include <string>

// The suite's installation root for this process: the executable's directory when "vrnlite.dll"
// lies in it; otherwise the "InstallRoot" value of the edition's installer key (the interactive
// user's HKEY_CURRENT_USER first, then HKEY_LOCAL_MACHINE, 32-bit view) with separator and
// "office6" appended, else the executable's directory; when that is empty too, the
// "LocationRoot" value of the edition's uninstall key in the same order. Empty when no source
// gave a directory. Reports no error.
std::u16string locateInstallRoot();

// The directory of the process's executable file, without its final separator; the whole path
// when it holds no separator, and empty when the path cannot be obtained.
std::u16string executableDirectory();

// Reads the string value valueName of root\subKey (32-bit view, KEY_READ) into buffer, which
// holds capacity UTF-16 code units. kSOk when a REG_SZ or REG_EXPAND_SZ value fitted the buffer
// (its bytes as stored, nothing expanded); kEFail otherwise: a null root, a missing key or
// value, another type, or a value larger than the buffer. A failed read may leave bytes in
// buffer.
platform::HResult readRegistryString(platform::RegistryHandle root, const std::u16string &subKey,
                                     const std::u16string &valueName, char16_t *buffer,
                                     std::size_t capacity);
