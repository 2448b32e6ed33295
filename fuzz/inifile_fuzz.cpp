// Fuzzes profile reads as the module makes them: the bytes written to a file, read through the
// platform's profile function (open, size checks, scanning, decoding, index, kept files), which
// must give what the INI reader gives over the same bytes, and the same again from the kept file.
// Input as for fuzz_ini: one byte choosing the buffer size, the section name (UTF-8) up to a
// line feed, the key name up to the next one, then the file's bytes. Seeds: corpus/inifile/.

#include "formats/inireader.h"
#include "formats/utf.h"
#include "fuzzsupport.h"
#include "platform/profile.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

using fuzzsupport::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzzsupport::ProfileRead asked;
    if (!fuzzsupport::takeProfileRead(data, size, asked))
        return 0;

    // A new name for every input, so a kept file never stands for another input's file.
    static unsigned long counter = 0;
    const std::string name =
        fuzzsupport::scratchDirectory() + "/" + std::to_string(++counter) + ".ini";
    fuzzsupport::writeFile(name, asked.file);

    const std::u16string path = formats::utf8ToUtf16(name);
    const std::u16string read =
        platform::native::readProfileString(asked.section, asked.key, asked.capacity, path);
    // Read until the kept file has been scanned and indexed.
    for (int again = 0; again < 4; ++again)
        check(read ==
              platform::native::readProfileString(asked.section, asked.key, asked.capacity, path));
    std::remove(name.c_str());
    check(read ==
          (asked.file.size() > platform::native::kLargestProfileFile
               ? std::u16string()
               : formats::readIniString(asked.file, asked.section, asked.key, asked.capacity)));
    return 0;
}
