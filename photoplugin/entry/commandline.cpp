#include "entry/commandline.h"

#include "entry/widetext.h"
#include "platform/calls.h"

#include <string_view>
#include <vector>

namespace {

bool isOptionMarker(char16_t c)
{
    return c == u'-' || c == u'/';
}

bool isPhotoSwitch(std::u16string_view argument)
{
    return argument == std::u16string_view(u"/photo");
}

// The length of a zero-terminated text, four characters a step: no character past the
// terminator is read, and the four tests of a step do not wait on each other.
std::size_t terminatedLength(const char16_t *text)
{
    std::size_t length = 0;
    for (;; length += 4) {
        if (text[length] == u'\0')
            return length;
        if (text[length + 1] == u'\0')
            return length + 1;
        if (text[length + 2] == u'\0')
            return length + 2;
        if (text[length + 3] == u'\0')
            return length + 3;
    }
}

} // namespace

EntryMode parseCommandLine(const char16_t *commandLine, OptionMap &options, QStringList &files)
{
    // An empty text has no arguments; the splitter would answer the executable's path.
    if (commandLine[0] == u'\0')
        return DefaultApp;
    // Every argument of the text, the first one included, without the photo switches. Each one
    // is read where the splitter left it: only the texts kept become a QString.
    const std::vector<std::u16string> split = platform::calls().splitCommandLine(
        std::u16string_view(commandLine, terminatedLength(commandLine)));
    std::size_t next = 0;
    while (next < split.size() && isPhotoSwitch(split[next]))
        ++next;
    if (next == split.size())
        return DefaultApp;

    EntryMode mode = DefaultApp;
    if (!split[next].empty() && split[next].front() == u'/') {
        const QString word = toQString(std::u16string_view(split[next]).substr(1));
        ++next;
        if (word.compare(QLatin1String("syncsystemtime"), Qt::CaseInsensitive) == 0) {
            mode = ClockSync;
        } else {
            mode = NamedApp;
            options.insert(QStringLiteral("appId"), word);
        }
    }

    files.reserve(files.size() + int(split.size() - next));
    for (; next < split.size(); ++next) {
        const std::u16string_view argument(split[next]);
        if (isPhotoSwitch(argument))
            continue;
        if (argument.empty() || !isOptionMarker(argument.front())) {
            files.append(toQString(argument));
            continue;
        }
        // The key is everything between the marker and the first "=", at least one character;
        // anything else that starts with a marker is dropped.
        const std::size_t equals = argument.find(u'=');
        if (equals != std::u16string_view::npos && equals >= 2)
            options.insert(toQString(argument.substr(1, equals - 1)),
                           toQString(argument.substr(equals + 1)));
    }
    return mode;
}
