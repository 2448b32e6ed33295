#pragma once

#include <cstddef>
#include <string>

namespace platform::native {

// The largest profile file the Linux backend reads: far more than any product configuration
// needs, small enough that a file cannot make a reader take much memory.
constexpr std::size_t kLargestProfileFile = 4 << 20;

// Reads one value from an INI file as GetPrivateProfileStringW does with an empty default and a
// zero-filled buffer of capacity UTF-16 units, whose text up to its first zero is the answer:
// the value of key in the first section named section, by the rules of inireader.h, cut to
// capacity - 1 units; empty when the file, the section or the key is missing, the file cannot
// be read, or capacity is 0. path is the file's full path; section, key and path end at their
// first zero. Every read sees the file as it is then.
// Windows: GetPrivateProfileStringW. Linux: readIniString's answer over the file's bytes; it
// keeps the last files read, scans the bytes of one in UTF-8 for its first few reads and then
// keeps it decoded and indexed, and reads a file again as soon as it is another file or its
// size or times have changed. Only a regular file is read, opened without
// waiting: a FIFO, device, directory or socket reads as a missing file, and so does a file of
// more than kLargestProfileFile bytes, each with one debug line.
std::u16string readProfileString(const std::u16string &section, const std::u16string &key,
                                 std::size_t capacity, const std::u16string &path);

} // namespace platform::native
