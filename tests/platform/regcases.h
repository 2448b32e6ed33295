/*
 * Holds a table of registry reads and the small builders for its inputs and expected bytes.
 * version5 and regedit4 put a header before a body of key and value lines, utf16File encodes the
 * text of a whole file, and sz gives the bytes a string value is stored as. cases() puts the table
 * together on its first call and hands out the same one afterwards. A row follows the order of a
 * read: open the key, query the value, then compare type and data on success or the needed size
 * when the buffer is too small. The functions are inline so that several test sources can include
 * them.
 */
#pragma once

// Registry reads described as data: a .reg hive file, a key to open, a value to read and what
// the read must give. The same table runs against the .reg reader alone, against the Linux
// backend reading real files, and against the real registry under Windows (the hive written
// there under a unique key first).

#include "formats/win32error.h"
#include "platform/registry.h"

#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

namespace regcases {

using Bytes = std::vector<std::uint8_t>;

// Rows are brace-initialised in member order, and members from queryError on have defaults, so a
// row can stop as soon as the rest does not matter. A row whose open fails usually ends at
// openError, as there is then no key to query. A new member belongs at the end with a default.
struct Case
{
    const char *name;
    std::string file;   // the bytes of the hive file
    // Picks the root that the key is opened under, whatever roots the file names. OtherRootIgnored
    // has a key under HKEY_CURRENT_USER alone and opens under HKEY_LOCAL_MACHINE, so it must find
    // nothing.
    bool machine;       // HKEY_LOCAL_MACHINE, else HKEY_CURRENT_USER
    // Written the way a program asks for it, which need not be the path in the file: with the
    // 32-bit view, Software\Torvanel under the machine root is found at
    // Software\Wow6432Node\Torvanel.
    std::u16string key; // opened under the hive's root
    std::uint32_t view; // the view flag of the open
    // An empty name asks for the key's default value, which the file writes as @.
    std::u16string value;
    // Most rows use 520, which is 260 UTF-16 units: 259 characters and the final NUL.
    std::uint32_t capacity; // bytes of the read buffer
    // Tells a missing key from a missing value. After KeyDeleted the open itself fails with
    // kErrorFileNotFound; after ValueDeleted the open succeeds and the same error comes from the
    // query.
    formats::Win32Error openError;
    formats::Win32Error queryError = formats::kErrorSuccess;
    // Also expected with kErrorMoreData: OverLongFails still names kRegSz although no data is
    // compared.
    std::uint32_t type = 0;
    // Holds the stored bytes alone. A NUL that the read adds behind an unterminated string is not
    // part of them and belongs in after.
    Bytes data = {};          // the bytes read, on success
    // Counts the final NUL: 260 characters need 261 units, hence the 522 in OverLongFails.
    std::uint32_t size = 0;   // the bytes needed, for kErrorMoreData
    // The rows expect 0xAA where the read must leave the buffer alone, so a test has to fill the
    // buffer with 0xAA before it reads. Zeros here mean that the read added a NUL of its own. Rows
    // that leave this empty say nothing about those bytes.
    Bytes after = {};         // the buffer's bytes just after the value read, on success
    bool wineDiffers = false; // what Windows does and wine does not: not compared under wine
};

// Names a case in test output.
inline void PrintTo(const Case &c, std::ostream *out)
{
    *out << c.name;
}

// The blank line after the header is part of the usual form of such a file. Non-ASCII characters
// in a body are written as UTF-8 bytes, and the hex bytes of string types stand for UTF-16LE under
// this header: "%P%" is 25,00,50,00,25,00,00,00.
inline std::string version5(const std::string &body)
{
    return "Windows Registry Editor Version 5.00\n\n" + body;
}

// Under this older header the hex bytes of string types are narrow, one byte for an ASCII
// character, and the read has to widen them. "%P%" is 25,50,25,00 here, yet the expected data
// equals that of the version 5 row.
inline std::string regedit4(const std::string &body)
{
    return "REGEDIT4\n\n" + body;
}

// UTF-16LE text with its byte order mark, from UTF-16 text.
inline std::string utf16File(const std::u16string &text)
{
    // Neither byte of the mark is zero, so a C string can hold it. The text itself is appended
    // char by char, because ASCII characters have a zero high byte.
    std::string bytes = "\xFF\xFE";
    for (char16_t c : text) {
        // The low byte goes first, whatever the byte order of the machine running the test: U+4E2D
        // becomes 2D 4E.
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    return bytes;
}

// The stored form of a REG_SZ: UTF-16LE with a final NUL.
inline Bytes sz(const std::u16string &text)
{
    // An empty text still gives two bytes, which is what the EmptyString row expects to read. "ab"
    // gives 61 00 62 00 00 00.
    Bytes bytes;
    for (char16_t c : text) {
        bytes.push_back(static_cast<std::uint8_t>(c & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    bytes.push_back(0);
    bytes.push_back(0);
    return bytes;
}

// A REG_EXPAND_SZ value line of a .reg file: the text's UTF-16LE bytes and final NUL in hex.
inline std::string expandable(const std::string &name, const std::u16string &text)
{
    // The name goes in without escaping, so it must hold no quote or backslash. The bytes are
    // UTF-16LE and therefore fit a body passed to version5, not one passed to regedit4. For the
    // name P and the text %P% the line is "P"=hex(2):25,00,50,00,25,00,00,00.
    std::string line = "\"" + name + "\"=hex(2):";
    // Room for two hex digits, the comma and the NUL that snprintf writes.
    char byte[4];
    for (const std::uint8_t b : sz(text)) {
        // The padding to two digits keeps each item in the usual form, so a zero byte becomes 00
        // and not 0.
        std::snprintf(byte, sizeof byte, "%02x,", b);
        line += byte;
    }
    // Turns the comma after the last byte into the line end. There is a comma to replace even for
    // an empty text, since sz gives at least the two bytes of the NUL.
    line.back() = '\n';
    return line;
}

// The table is a function-local static, built once and thread-safely on the first call. The
// strings before it are made anew on each call, but the rows hold copies, so nothing in the table
// refers to them after the return.
inline const std::vector<Case> &cases()
{
    using namespace platform;
    // Both views carry the read access as well, so a row passes one of these as the whole access
    // mask.
    constexpr std::uint32_t v32 = kKeyRead | kKeyWow64_32Key;
    constexpr std::uint32_t v64 = kKeyRead | kKeyWow64_64Key;
    // Backslashes are escaped twice, once for C++ and once for the .reg syntax: four in the source
    // are two in the file and one in the value, so the read gives C:\Suite. The key lies under
    // Wow6432Node, where the 32-bit view looks.
    const std::string suite32 = "[HKEY_LOCAL_MACHINE\\Software\\Wow6432Node\\Torvanel]\n"
                                "\"InstallRoot\"=\"C:\\\\Suite\"\n";
    // The two values differ on purpose, so the answer shows which branch was read: D:\Wide for the
    // 64-bit view of Software\Torvanel, C:\Suite for the 32-bit one.
    const std::string bothViews = "[HKEY_LOCAL_MACHINE\\Software\\Torvanel]\n"
                                  "\"InstallRoot\"=\"D:\\\\Wide\"\n" +
                                  suite32;
    // With its NUL this takes 260 units or 520 bytes, which fills the usual buffer exactly.
    const std::u16string long259(259, u'x');
    const std::u16string long260(260, u'x');
    // Most rows change one thing about a plain read of InstallRoot through the 32-bit view, so a
    // failing name points at the rule concerned. The rows on strings without a NUL belong
    // together: their four stored bytes get a NUL behind them if the buffer has two bytes to
    // spare. With capacity 6 that just fits and two zeros follow; with 5 the read still succeeds,
    // but the one spare byte keeps its 0xAA. A string that has its NUL gets no second one.
    static const std::vector<Case> table = {
        {"Version5Utf8", version5(suite32), true, u"Software\\Torvanel", v32, u"InstallRoot", 520,
         formats::kErrorSuccess, formats::kErrorSuccess, formats::kRegSz, sz(u"C:\\Suite")},
        {"Regedit4", regedit4(suite32), true, u"Software\\Torvanel", v32, u"InstallRoot", 520,
         formats::kErrorSuccess, formats::kErrorSuccess, formats::kRegSz, sz(u"C:\\Suite")},
        {"Utf8ByteOrderMark", "\xEF\xBB\xBF" + version5(suite32), true, u"Software\\Torvanel", v32,
         u"InstallRoot", 520, formats::kErrorSuccess, formats::kErrorSuccess, formats::kRegSz,
         sz(u"C:\\Suite")},
        {"Utf16WithCrLf",
         utf16File(u"Windows Registry Editor Version 5.00\r\n\r\n"
                   u"[HKEY_LOCAL_MACHINE\\Software\\Wow6432Node\\Torvanel]\r\n"
                   u"\"InstallRoot\"=\"C:\\\\B\u00fcro \u4e2d\"\r\n"),
         true, u"Software\\Torvanel", v32, u"InstallRoot", 520, formats::kErrorSuccess,
         formats::kErrorSuccess, formats::kRegSz, sz(u"C:\\B\u00fcro \u4e2d")},
        // An odd last byte is dropped: the last line, without its line end, stays whole.
        {"Utf16OddByteCount",
         utf16File(u"Windows Registry Editor Version 5.00\r\n\r\n"
                   u"[HKEY_LOCAL_MACHINE\\Software\\Wow6432Node\\Torvanel]\r\n"
                   u"\"InstallRoot\"=\"C:\\\\Suite\"") +
             "x",
         true, u"Software\\Torvanel", v32, u"InstallRoot", 520, formats::kErrorSuccess,
         formats::kErrorSuccess, formats::kRegSz, sz(u"C:\\Suite")},
        {"Utf8NonAscii",
         version5("[HKEY_LOCAL_MACHINE\\Software\\Wow6432Node\\Torvanel]\n"
                  "\"InstallRoot\"=\"C:\\\\B\xC3\xBCro\"\n"),
         true, u"Software\\Torvanel", v32, u"InstallRoot", 520, formats::kErrorSuccess,
         formats::kErrorSuccess, formats::kRegSz, sz(u"C:\\B\u00fcro")},
        {"Escapes",
         version5("[HKEY_LOCAL_MACHINE\\Software\\Wow6432Node\\Torvanel]\n"
                  "\"Quoted \\\"name\\\"\"=\"a\\\"b\\\\c\"\n"),
         true, u"Software\\Torvanel", v32, u"Quoted \"name\"", 520, formats::kErrorSuccess,
         formats::kErrorSuccess, formats::kRegSz, sz(u"a\"b\\c")},
        {"LoneBackslashKept",
         version5("[HKEY_LOCAL_MACHINE\\Software\\Wow6432Node\\Torvanel]\n"
                  "\"InstallRoot\"=\"C:\\Suite\"\n"),
         true, u"Software\\Torvanel", v32, u"InstallRoot", 520, formats::kErrorSuccess,
         formats::kErrorSuccess, formats::kRegSz, sz(u"C:\\Suite")},
        {"TrailingBackslash",
         version5("[HKEY_LOCAL_MACHINE\\Software\\Wow6432Node\\Torvanel]\n"
                  "\"InstallRoot\"=\"C:\\\\Suite\\\\\"\n"),
         true, u"Software\\Torvanel", v32, u"InstallRoot", 520, formats::kErrorSuccess,
         formats::kErrorSuccess, formats::kRegSz, sz(u"C:\\Suite\\")},
        {"EmptyString",
         version5("[HKEY_LOCAL_MACHINE\\Software\\Wow6432Node\\Torvanel]\n"
                  "\"InstallRoot\"=\"\"\n"),
         true, u"Software\\Torvanel", v32, u"InstallRoot", 520, formats::kErrorSuccess,
         formats::kErrorSuccess, formats::kRegSz, sz(u"")},
        {"DefaultValue",
         version5("[HKEY_LOCAL_MACHINE\\Software\\Wow6432Node\\Torvanel]\n@=\"default\"\n"), true,
         u"Software\\Torvanel", v32, u"", 520, formats::kErrorSuccess, formats::kErrorSuccess,
         formats::kRegSz, sz(u"default")},
        {"Dword",
         version5("[HKEY_LOCAL_MACHINE\\Software\\Wow6432Node\\Torvanel]\n"
                  "\"InstallRoot\"=dword:0001e240\n"),
         true,
         u"Software\\Torvanel",
         v32,
         u"InstallRoot",
         520,
         formats::kErrorSuccess,
         formats::kErrorSuccess,
         formats::kRegDword,
         {0x40, 0xE2, 0x01, 0x00}},
        {"ExpandStringVersion5",
         version5("[HKEY_LOCAL_MACHINE\\Software\\Wow6432Node\\Torvanel]\n"
                  "\"InstallRoot\"=hex(2):25,00,50,00,25,00,00,00\n"),
         true, u"Software\\Torvanel", v32, u"InstallRoot", 520, formats::kErrorSuccess,
         formats::kErrorSuccess, formats::kRegExpandSz, sz(u"%P%")},
        {"ExpandStringRegedit4IsNarrow",
         regedit4("[HKEY_LOCAL_MACHINE\\Software\\Wow6432Node\\Torvanel]\n"
                  "\"InstallRoot\"=hex(2):25,50,25,00\n"),
         true, u"Software\\Torvanel", v32, u"InstallRoot", 520, formats::kErrorSuccess,
         formats::kErrorSuccess, formats::kRegExpandSz, sz(u"%P%")},
        {"StringRegedit4IsNarrow",
         regedit4("[HKEY_LOCAL_MACHINE\\Software\\Wow6432Node\\Torvanel]\n"
                  "\"InstallRoot\"=hex(1):43,3a,5c,00\n"),
         true, u"Software\\Torvanel", v32, u"InstallRoot", 520, formats::kErrorSuccess,
         formats::kErrorSuccess, formats::kRegSz, sz(u"C:\\")},
        {"MultiStringRegedit4IsNarrow",
         regedit4("[HKEY_LOCAL_MACHINE\\Software\\Wow6432Node\\Torvanel]\n"
                  "\"M\"=hex(7):61,00,62,00,00\n"),
         true,
         u"Software\\Torvanel",
         v32,
         u"M",
         520,
         formats::kErrorSuccess,
         formats::kErrorSuccess,
         formats::kRegMultiSz,
         {0x61, 0, 0, 0, 0x62, 0, 0, 0, 0, 0}},
        {"BinaryOverContinuationLines",
         version5("[HKEY_LOCAL_MACHINE\\Software\\Wow6432Node\\Torvanel]\n"
                  "\"Blob\"=hex:01,02,\\\n  03,04,\\\n\t05\n"),
         true,
         u"Software\\Torvanel",
         v32,
         u"Blob",
         520,
         formats::kErrorSuccess,
         formats::kErrorSuccess,
         formats::kRegBinary,
         {1, 2, 3, 4, 5}},
        {"QwordAndMultiString",
         version5("[HKEY_LOCAL_MACHINE\\Software\\Wow6432Node\\Torvanel]\n"
                  "\"Q\"=hex(b):01,00,00,00,00,00,00,80\n"
                  "\"M\"=hex(7):61,00,00,00,62,00,00,00,00,00\n"),
         true,
         u"Software\\Torvanel",
         v32,
         u"M",
         520,
         formats::kErrorSuccess,
         formats::kErrorSuccess,
         formats::kRegMultiSz,
         {0x61, 0, 0, 0, 0x62, 0, 0, 0, 0, 0}},
        {"TypeFF",
         version5("[HKEY_LOCAL_MACHINE\\Software\\Wow6432Node\\Torvanel]\n"
                  "\"T\"=hex(ff):01,02\n"),
         true,
         u"Software\\Torvanel",
         v32,
         u"T",
         520,
         formats::kErrorSuccess,
         formats::kErrorSuccess,
         0xFF,
         {1, 2}},
        {"StringWithoutNulGetsOneAfterIt",
         version5("[HKEY_LOCAL_MACHINE\\Software\\Wow6432Node\\Torvanel]\n"
                  "\"InstallRoot\"=hex(1):61,00,62,00\n"),
         true,
         u"Software\\Torvanel",
         v32,
         u"InstallRoot",
         520,
         formats::kErrorSuccess,
         formats::kErrorSuccess,
         formats::kRegSz,
         {0x61, 0, 0x62, 0},
         0,
         {0, 0}},
        {"StringWithoutNulAndNoRoomForOne",
         version5("[HKEY_LOCAL_MACHINE\\Software\\Wow6432Node\\Torvanel]\n"
                  "\"InstallRoot\"=hex(2):61,00,62,00\n"),
         true,
         u"Software\\Torvanel",
         v32,
         u"InstallRoot",
         5,
         formats::kErrorSuccess,
         formats::kErrorSuccess,
         formats::kRegExpandSz,
         {0x61, 0, 0x62, 0},
         0,
         {0xAA}},
        {"StringWithoutNulAndRoomForOneExactly",
         version5("[HKEY_LOCAL_MACHINE\\Software\\Wow6432Node\\Torvanel]\n"
                  "\"InstallRoot\"=hex(1):61,00,62,00\n"),
         true,
         u"Software\\Torvanel",
         v32,
         u"InstallRoot",
         6,
         formats::kErrorSuccess,
         formats::kErrorSuccess,
         formats::kRegSz,
         {0x61, 0, 0x62, 0},
         0,
         {0, 0}},
        {"StringWithNulGetsNoSecond",
         version5("[HKEY_LOCAL_MACHINE\\Software\\Wow6432Node\\Torvanel]\n"
                  "\"InstallRoot\"=\"ab\"\n"),
         true,
         u"Software\\Torvanel",
         v32,
         u"InstallRoot",
         520,
         formats::kErrorSuccess,
         formats::kErrorSuccess,
         formats::kRegSz,
         sz(u"ab"),
         0,
         {0xAA, 0xAA}},
        {"LongestThatFits",
         version5("[HKEY_LOCAL_MACHINE\\Software\\Wow6432Node\\Torvanel]\n\"InstallRoot\"=\"" +
                  std::string(259, 'x') + "\"\n"),
         true, u"Software\\Torvanel", v32, u"InstallRoot", 520, formats::kErrorSuccess,
         formats::kErrorSuccess, formats::kRegSz, sz(long259)},
        {"OverLongFails",
         version5("[HKEY_LOCAL_MACHINE\\Software\\Wow6432Node\\Torvanel]\n\"InstallRoot\"=\"" +
                  std::string(260, 'x') + "\"\n"),
         true,
         u"Software\\Torvanel",
         v32,
         u"InstallRoot",
         520,
         formats::kErrorSuccess,
         formats::kErrorMoreData,
         formats::kRegSz,
         {},
         522},
        {"NamesIgnoreCase", version5(suite32), true, u"SOFTWARE\\torvanel", v32, u"installROOT",
         520, formats::kErrorSuccess, formats::kErrorSuccess, formats::kRegSz, sz(u"C:\\Suite")},
        {"NamesIgnoreCaseOfZ",
         version5("[HKEY_LOCAL_MACHINE\\Software\\Wow6432Node\\Torvanel\\Zz]\n"
                  "\"Zz\"=\"z\"\n"),
         true, u"Software\\Torvanel\\zZ", v32, u"zZ", 520, formats::kErrorSuccess,
         formats::kErrorSuccess, formats::kRegSz, sz(u"z")},
        // The first character that is no Latin-1 one, and its lower case.
        {"NameBeyondLatin1",
         version5("[HKEY_LOCAL_MACHINE\\Software\\Wow6432Node\\Torvanel]\n"
                  "\"\xC4\x80\"=\"A\"\n"),
         true, u"Software\\Torvanel", v32, u"\u0101", 520, formats::kErrorSuccess,
         formats::kErrorSuccess, formats::kRegSz, sz(u"A")},
        {"View32SeesWow6432Node", version5(bothViews), true, u"Software\\Torvanel", v32,
         u"InstallRoot", 520, formats::kErrorSuccess, formats::kErrorSuccess, formats::kRegSz,
         sz(u"C:\\Suite")},
        {"View64SeesSoftware", version5(bothViews), true, u"Software\\Torvanel", v64,
         u"InstallRoot", 520, formats::kErrorSuccess, formats::kErrorSuccess, formats::kRegSz,
         sz(u"D:\\Wide")},
        {"View32MissesOnly64",
         version5("[HKEY_LOCAL_MACHINE\\Software\\Torvanel]\n\"InstallRoot\"=\"D:\\\\Wide\"\n"),
         true, u"Software\\Torvanel", v32, u"InstallRoot", 520, formats::kErrorFileNotFound},
        {"View32ExplicitWow6432Node", version5(bothViews), true, u"Software\\Wow6432Node\\Torvanel",
         v32, u"InstallRoot", 520, formats::kErrorSuccess, formats::kErrorSuccess, formats::kRegSz,
         sz(u"C:\\Suite")},
        {"View64ExplicitWow6432Node", version5(bothViews), true, u"Software\\Wow6432Node\\Torvanel",
         v64, u"InstallRoot", 520, formats::kErrorSuccess, formats::kErrorSuccess, formats::kRegSz,
         sz(u"C:\\Suite")},
        {"ClassesSharedByViews",
         version5("[HKEY_LOCAL_MACHINE\\Software\\Classes\\Torvanel]\n\"Kind\"=\"shared\"\n"), true,
         u"Software\\Classes\\Torvanel", v32, u"Kind", 520, formats::kErrorSuccess,
         formats::kErrorSuccess, formats::kRegSz, sz(u"shared")},
        {"CurrentUserSharedByViews",
         version5("[HKEY_CURRENT_USER\\Software\\Torvanel]\n\"InstallRoot\"=\"E:\\\\Mine\"\n"),
         false, u"Software\\Torvanel", v32, u"InstallRoot", 520, formats::kErrorSuccess,
         formats::kErrorSuccess, formats::kRegSz, sz(u"E:\\Mine")},
        // HKEY_CURRENT_USER\Software is shared by the views of 64-bit Windows; wine redirects
        // a 32-bit program into any Wow6432Node there.
        {"CurrentUserWow6432NodeNotEntered",
         version5("[HKEY_CURRENT_USER\\Software\\Wow6432Node\\Torvanel]\n"
                  "\"InstallRoot\"=\"E:\\\\Mine\"\n"),
         false,
         u"Software\\Torvanel",
         v32,
         u"InstallRoot",
         520,
         formats::kErrorFileNotFound,
         formats::kErrorSuccess,
         0,
         {},
         0,
         {},
         true},
        {"CurrentUserWow6432NodeHidesNothing",
         version5("[HKEY_CURRENT_USER\\Software\\Torvanel]\n\"InstallRoot\"=\"E:\\\\Mine\"\n"
                  "[HKEY_CURRENT_USER\\Software\\Wow6432Node\\Other]\n"),
         false,
         u"Software\\Torvanel",
         v32,
         u"InstallRoot",
         520,
         formats::kErrorSuccess,
         formats::kErrorSuccess,
         formats::kRegSz,
         sz(u"E:\\Mine"),
         0,
         {},
         true},
        {"CurrentUserExplicitWow6432Node",
         version5("[HKEY_CURRENT_USER\\Software\\Wow6432Node\\Torvanel]\n"
                  "\"InstallRoot\"=\"E:\\\\Mine\"\n"),
         false, u"Software\\Wow6432Node\\Torvanel", v32, u"InstallRoot", 520,
         formats::kErrorSuccess, formats::kErrorSuccess, formats::kRegSz, sz(u"E:\\Mine")},
        {"View32EntersWow6432NodeAtAnyDepth",
         version5("[HKEY_LOCAL_MACHINE\\Software\\Wow6432Node\\Torvanel\\Wow6432Node\\Deep]\n"
                  "\"InstallRoot\"=\"deep\"\n"),
         true, u"Software\\Torvanel\\Deep", v32, u"InstallRoot", 520, formats::kErrorSuccess,
         formats::kErrorSuccess, formats::kRegSz, sz(u"deep")},
        {"OtherRootIgnored",
         version5("[HKEY_CURRENT_USER\\Software\\Wow6432Node\\Torvanel]\n"
                  "\"InstallRoot\"=\"E:\\\\Mine\"\n"),
         true, u"Software\\Torvanel", v32, u"InstallRoot", 520, formats::kErrorFileNotFound},
        {"MissingValue", version5(suite32), true, u"Software\\Torvanel", v32, u"LocationRoot", 520,
         formats::kErrorSuccess, formats::kErrorFileNotFound},
        {"LaterDefinitionWins",
         version5(suite32 + "[HKEY_LOCAL_MACHINE\\Software\\Wow6432Node\\torvanel]\n"
                            "\"INSTALLROOT\"=\"C:\\\\Later\"\n"),
         true, u"Software\\Torvanel", v32, u"InstallRoot", 520, formats::kErrorSuccess,
         formats::kErrorSuccess, formats::kRegSz, sz(u"C:\\Later")},
        {"ValueDeleted",
         version5(suite32 + "[HKEY_LOCAL_MACHINE\\Software\\Wow6432Node\\Torvanel]\n"
                            "\"InstallRoot\"=-\n"),
         true, u"Software\\Torvanel", v32, u"InstallRoot", 520, formats::kErrorSuccess,
         formats::kErrorFileNotFound},
        {"KeyDeleted",
         version5(suite32 + "[-HKEY_LOCAL_MACHINE\\Software\\Wow6432Node\\Torvanel]\n"), true,
         u"Software\\Torvanel", v32, u"InstallRoot", 520, formats::kErrorFileNotFound},
        // An item of three digits spoils the whole line, though its value would fit a byte.
        {"HexItemOfThreeDigitsSpoilsTheLine",
         version5("[HKEY_LOCAL_MACHINE\\Software\\Wow6432Node\\Torvanel]\n"
                  "\"InstallRoot\"=hex(1):2f,00,41,00,000\n"),
         true, u"Software\\Torvanel", v32, u"InstallRoot", 520, formats::kErrorSuccess,
         formats::kErrorFileNotFound},
        {"HeaderWithTrailingBlanks", "Windows Registry Editor Version 5.00 \t \n\n" + suite32, true,
         u"Software\\Torvanel", v32, u"InstallRoot", 520, formats::kErrorSuccess,
         formats::kErrorSuccess, formats::kRegSz, sz(u"C:\\Suite")},
        {"Regedit4HeaderWithTrailingBlanksAndCrLf", "REGEDIT4  \r\n\r\n" + suite32, true,
         u"Software\\Torvanel", v32, u"InstallRoot", 520, formats::kErrorSuccess,
         formats::kErrorSuccess, formats::kRegSz, sz(u"C:\\Suite")},
        {"UserHiveHeaderWithTrailingBlanks",
         "Windows Registry Editor Version 5.00\t\n\n"
         "[HKEY_CURRENT_USER\\Software\\Torvanel]\n\"InstallRoot\"=\"E:\\\\Mine\"\n",
         false, u"Software\\Torvanel", v32, u"InstallRoot", 520, formats::kErrorSuccess,
         formats::kErrorSuccess, formats::kRegSz, sz(u"E:\\Mine")},
        {"CommentsAndBadLinesSkipped",
         version5("; a comment\n[HKEY_LOCAL_MACHINE\\Software\\Wow6432Node\\Torvanel]\n"
                  "\"Broken\"=dword:xyz\n\"Unclosed=\"1\"\n  ; indented comment\n"
                  "\"InstallRoot\"=\"C:\\\\Suite\"\n"),
         true, u"Software\\Torvanel", v32, u"InstallRoot", 520, formats::kErrorSuccess,
         formats::kErrorSuccess, formats::kRegSz, sz(u"C:\\Suite")},
    };
    // The reference stays valid until the program ends, so a test may keep pointers to rows.
    return table;
}

} // namespace regcases
