#pragma once

// Reading the text files that the Windows registry editor exports and imports (.reg files).
// Plain code, no operating-system call: the Linux registry backend keeps its hives in this form.

#include "formats/regtree.h"

#include <string>
#include <string_view>
#include <vector>

namespace formats::regfile {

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

// The bytes of a file, read front to back in pieces.
class Reader
{
public:
    virtual ~Reader();
    // Reads up to size bytes into buffer: how many, 0 at the end of the file (or when it cannot
    // be read further).
    virtual std::size_t read(char *buffer, std::size_t size) = 0;
    // All of the bytes when they lie in memory already (none: they are to be read).
    virtual std::string_view contiguous() const;
};

// A reader of bytes in memory that it does not own, giving at most piece bytes a read; read
// where they lie unless piece is given.
class MemoryReader : public Reader
{
public:
    explicit MemoryReader(std::string_view bytes, std::size_t piece = std::size_t(-1));
    std::size_t read(char *buffer, std::size_t size) override;
    std::string_view contiguous() const override;

private:
    std::string_view m_bytes;
    std::size_t m_piece;
};

// What a reading of one key asks for: the key whose names below the root rootName are way (as
// splitKeyPath gives them; none for the root) and which of its values.
struct KeyRequest
{
    enum class Values
    {
        None, // the keys on the way only
        One,  // the value named valueName
        All   // all of them, while their data stays within valueBudget bytes
    };

    KeyRequest(std::u16string_view root, const std::vector<std::u16string> &names)
        : rootName(root), way(names)
    {}

    std::u16string_view rootName;
    const std::vector<std::u16string> &way;
    Values values = Values::All;
    std::u16string_view valueName;
    std::size_t valueBudget = std::size_t(-1);
    // Lines of up to this many bytes are looked at whole; longer ones are passed over in pieces
    // where only their ends matter (a value line that is not asked for).
    std::size_t lineLimit = std::size_t(64) << 10;
};

// What readKey found.
struct KeyReading
{
    bool header = false;        // the file starts with a header; nothing was read otherwise
    bool valuesComplete = true; // the values asked for are all in the tree (not over the budget)
};

// Reads of a file only what a lookup of one key needs: the keys on the way to the key, each as
// parse leaves it, and of that key the values asked for; tree holds nothing else. Lookups of that
// key, of those values and of the keys on the way to it (by regtree::findKey's rules for
// HKEY_CURRENT_USER, which follow names as they are) answer as over parse's tree. Costs time
// linear in the file's size and memory for what is asked, a line and a piece of the file: the
// key lines are compared with the way as bytes (decoded only where they can match), the value
// lines of other keys and the values not asked for are passed over undecoded. In a UTF-16 file
// each line is decoded and held whole while it is looked at.
KeyReading readKey(Reader &reader, const KeyRequest &request, regtree::Tree &tree);

// True when the file starts with either header, as parse needs; reads no further than its first
// line.
bool hasHeader(Reader &reader);

// readKey over bytes in memory, asking for all values of the key; false, leaving tree unchanged,
// as parse gives it.
bool parseKey(std::string_view bytes, std::u16string_view rootName,
              const std::vector<std::u16string> &way, regtree::Tree &tree);

} // namespace formats::regfile
