#pragma once

// Reading /proc for the Linux backends. Private to the Linux backends.

#include "platform/handle.h"

#include <string>
#include <sys/types.h>

namespace platform::native {

// The effective user of a process opened with openProcess, read now; kErrorInvalidHandle for a
// handle that is not an open process, kErrorAccessDenied when the process has ended.
formats::Win32Error processUser(Handle process, uid_t &user);

} // namespace platform::native

namespace platform::native::procfs {

// Reads a whole (small) file relative to the directory descriptor dirFd; false when it cannot
// be read, with errno telling why.
bool readFileAt(int dirFd, const char *name, std::string &text);

// A numeric field of a line "Name:\tvalue..." of a /proc status text: the index-th number after
// the colon. False when there is no such line or number.
bool statusField(const std::string &status, const char *name, int index, unsigned long &value);

// Opens /proc/PID as a directory descriptor bound to that process, checking that pid names a
// process (not one of its other threads). Gives -1 with errno ESRCH for no such process.
int openProcessDirectory(pid_t pid);

} // namespace platform::native::procfs
