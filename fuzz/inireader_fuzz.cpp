// Fuzzes the INI reader. Input: one byte choosing the buffer size, the section name (UTF-8) up
// to a line feed, the key name up to the next one, then the file's bytes. Seeds: corpus/ini/.
// Run: fuzz_inireader -max_total_time=20 WORK_DIR fuzz/corpus/ini (new inputs go to WORK_DIR).

#include "formats/inireader.h"
#include "formats/utf.h"
#include "fuzzsupport.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

using fuzzsupport::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzzsupport::ProfileRead asked;
    if (!fuzzsupport::takeProfileRead(data, size, asked))
        return 0;

    const std::u16string text = formats::decodeIniFile(asked.file);
    const std::u16string whole = formats::findIniValue(text, asked.section, asked.key);
    const std::u16string read =
        formats::readIniString(asked.file, asked.section, asked.key, asked.capacity);

    // A value is one line's text, cut at its first zero.
    check(whole.find_first_of(std::u16string_view(u"\r\n\0", 3)) == std::u16string::npos);
    // The buffer's answer is the start of the whole value, and the whole value when it fits
    // with room to spare.
    check(read.size() < (asked.capacity == 0 ? 1 : asked.capacity));
    check(whole.compare(0, read.size(), read) == 0);
    if (whole.size() + 1 < asked.capacity)
        check(read == whole);
    // Scanning the bytes of a file of UTF-8 without a byte order mark answers the same.
    const std::string_view bytes = asked.file;
    std::u16string scanned;
    if (bytes.substr(0, 2) != "\xFF\xFE" && bytes.substr(0, 2) != "\xFE\xFF" &&
        bytes.substr(0, 3) != "\xEF\xBB\xBF" && formats::isWellFormedUtf8(bytes) &&
        formats::readUtf8IniString(bytes, asked.section, asked.key, asked.capacity, scanned))
        check(scanned == read);
    // Decoded text survives a round trip through UTF-8.
    check(formats::utf8ToUtf16(formats::utf16ToUtf8(text)) == text ||
          asked.file.compare(0, 2, "\xFF\xFE") == 0 || asked.file.compare(0, 2, "\xFE\xFF") == 0);
    return 0;
}
