#include "platform/profile.h"

#include "platform/inireader.h"
#include "platform/utf.h"

#include <cstdio>
#include <memory>
#include <string_view>

namespace platform::native {

namespace {

// The whole content of the file at path; false when it cannot be opened or read.
bool readFile(const std::u16string &path, std::string &content)
{
    const std::string name = utf16ToUtf8(std::u16string_view(path).substr(0, path.find(u'\0')));
    const std::unique_ptr<std::FILE, int (*)(std::FILE *)> file(std::fopen(name.c_str(), "rb"),
                                                                &std::fclose);
    if (!file)
        return false;
    char chunk[16384];
    std::size_t count = 0;
    while ((count = std::fread(chunk, 1, sizeof chunk, file.get())) > 0)
        content.append(chunk, count);
    return !std::ferror(file.get());
}

} // namespace

std::u16string readProfileString(const std::u16string &section, const std::u16string &key,
                                 std::size_t capacity, const std::u16string &path)
{
    std::string content;
    if (capacity == 0 || !readFile(path, content))
        return {};
    return readIniString(content, section, key, capacity);
}

} // namespace platform::native
