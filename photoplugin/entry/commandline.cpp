#include "entry/commandline.h"

#include "entry/widetext.h"
#include "platform/calls.h"

#include <string_view>
#include <vector>

namespace {

bool isOptionMarker(QChar c)
{
    return c == QLatin1Char('-') || c == QLatin1Char('/');
}

// Every argument of the text, the first one included, without the photo switches.
QStringList workingList(const char16_t *commandLine)
{
    QStringList arguments;
    // An empty text has no arguments; the splitter would answer the executable's path.
    if (commandLine[0] == u'\0')
        return arguments;
    const std::vector<std::u16string> split =
        platform::calls().splitCommandLine(std::u16string_view(commandLine));
    arguments.reserve(int(split.size()));
    for (const std::u16string &argument : split) {
        QString text = toQString(argument);
        if (text != QLatin1String("/photo"))
            arguments.append(std::move(text));
    }
    return arguments;
}

} // namespace

EntryMode parseCommandLine(const char16_t *commandLine, OptionMap &options, QStringList &files)
{
    QStringList arguments = workingList(commandLine);
    if (arguments.isEmpty())
        return DefaultApp;

    EntryMode mode = DefaultApp;
    if (arguments.first().startsWith(QLatin1Char('/'))) {
        const QString word = arguments.takeFirst().mid(1);
        if (word.compare(QLatin1String("syncsystemtime"), Qt::CaseInsensitive) == 0) {
            mode = ClockSync;
        } else {
            mode = NamedApp;
            options.insert(QStringLiteral("appId"), word);
        }
    }

    files.reserve(files.size() + arguments.size());
    for (const QString &argument : qAsConst(arguments)) {
        if (argument.isEmpty() || !isOptionMarker(argument.at(0))) {
            files.append(argument);
            continue;
        }
        // The key is everything between the marker and the first "=", at least one character;
        // anything else that starts with a marker is dropped.
        const int equals = argument.indexOf(QLatin1Char('='));
        if (equals >= 2)
            options.insert(argument.mid(1, equals - 1), argument.mid(equals + 1));
    }
    return mode;
}
