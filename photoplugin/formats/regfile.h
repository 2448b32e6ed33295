#pragma once

// Reading the text files that the Windows registry editor exports and imports (.reg files).
// Plain code, no operating-system call: the Linux registry backend keeps its hives in this form.

#include "formats/regtree.h"

#include <string>
#include <string_view>
#include <vector>

namespace platform::regfile {

// Reads the bytes of a .reg file into tree, whose root stands for the registry root rootName (for
// example u"HKEY_LOCAL_MACHINE"): the keys and values of every section under that root, applied
// in file order, deletions ("[-key]", "name"=-) included; sections of other roots are ignored.
// The file is UTF-16LE when it starts with its byte order mark, UTF-8 otherwise (with or
// without a byte order mark); its first line is "Windows Registry Editor Version 5.00" or
// "REGEDIT4". Values: "text" (REG_SZ, escapes \\ and \"), dword:XXXXXXXX, hex:... (REG_BINARY)
// and hex(N):... (type N), with continuation lines ending in a backslash; in a REGEDIT4 file the
// data of hex(1), hex(2) and hex(7) is narrow text and is stored as UTF-16. A line that cannot
// be read, and a section whose key name or depth exceeds what Windows accepts, is skipped.
// Returns false, leaving tree unchanged, when the text does not start with either header.
bool parse(std::string_view bytes, std::u16string_view rootName, regtree::Tree &tree);

// True when the text starts with either header, as parse needs.
bool hasHeader(std::string_view bytes);

// Reads of the same file only what a lookup of one key needs: the keys on the way to the key
// whose names below the root are way (as splitKeyPath gives them; none for the root), each as
// parse leaves it, and that key's values; tree holds nothing else. Lookups of that key, of its
// values and of the keys on the way to it (by regtree::findKey's rules for HKEY_CURRENT_USER,
// which follow names as they are) answer as over parse's tree. Costs time linear in the file's
// size and memory for that one key: the other sections are passed over, and in a UTF-8 file
// their lines are not decoded. Returns false, leaving tree unchanged, as parse does.
bool parseKey(std::string_view bytes, std::u16string_view rootName,
              const std::vector<std::u16string> &way, regtree::Tree &tree);

} // namespace platform::regfile
