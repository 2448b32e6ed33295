// Windows command-line splitting and quoting as plain code, used by the Linux backend and by
// the loader, and checked against the real splitter in the Windows test run.
#include "formats/cmdline.h"

namespace platform {

namespace {

bool isBlank(char16_t c)
{
    return c == u' ' || c == u'\t';
}

// Appends count backslashes; most characters come after none, so that case costs no call.
void appendBackslashes(std::u16string &out, std::size_t count)
{
    if (count != 0)
        out.append(count, u'\\');
}

// Reads the program name; returns the position after it.
std::size_t readProgramName(std::u16string_view text, std::u16string &out)
{
    std::size_t i = 0;
    if (!text.empty() && text[0] == u'"') {
        for (i = 1; i < text.size() && text[i] != u'"'; ++i)
            out += text[i];
        return i < text.size() ? i + 1 : i;
    }
    while (i < text.size() && !isBlank(text[i]))
        out += text[i++];
    return i;
}

} // namespace

std::vector<std::u16string> splitWindowsCommandLine(std::u16string_view text)
{
    std::vector<std::u16string> arguments;
    if (const std::size_t zero = text.find(u'\0'); zero != std::u16string_view::npos)
        text = text.substr(0, zero);
    if (text.empty())
        return arguments;

    std::u16string current;
    std::size_t i = readProgramName(text, current);
    arguments.push_back(std::move(current));
    current.clear();

    while (i < text.size() && isBlank(text[i]))
        ++i;
    if (i == text.size())
        return arguments;

    bool inQuotes = false;
    std::size_t backslashes = 0;
    while (i < text.size()) {
        const char16_t c = text[i];
        if (isBlank(c) && !inQuotes) {
            appendBackslashes(current, backslashes);
            backslashes = 0;
            arguments.push_back(std::move(current));
            current.clear();
            while (i < text.size() && isBlank(text[i]))
                ++i;
            if (i == text.size())
                return arguments;
            continue;
        }
        if (c == u'\\') {
            ++backslashes;
            ++i;
            continue;
        }
        if (c != u'"') {
            appendBackslashes(current, backslashes);
            backslashes = 0;
            current += c;
            ++i;
            continue;
        }
        current.append(backslashes / 2, u'\\');
        // A run of quotes: an escaped first quote is literal and does not count towards the
        // run; every third quote of the run, counting an open quoted part as one, is literal.
        std::size_t run = 0;
        if (backslashes % 2 == 1) {
            current += u'"';
            ++i;
        }
        backslashes = 0;
        while (i < text.size() && text[i] == u'"') {
            ++run;
            ++i;
        }
        const std::size_t total = (inQuotes ? 1 : 0) + run;
        current.append(total / 3, u'"');
        inQuotes = total % 3 == 1;
    }
    appendBackslashes(current, backslashes);
    arguments.push_back(std::move(current));
    return arguments;
}

bool argumentNeedsQuotes(std::u16string_view argument)
{
    if (argument.empty())
        return true;
    for (const char16_t c : argument) {
        if (isBlank(c) || c == u'"')
            return true;
    }
    return false;
}

std::u16string quoteArgument(std::u16string_view argument)
{
    if (!argumentNeedsQuotes(argument))
        return std::u16string(argument);
    std::u16string out = u"\"";
    std::size_t backslashes = 0;
    for (const char16_t c : argument) {
        if (c == u'\\') {
            ++backslashes;
            continue;
        }
        if (c == u'"') {
            out.append(backslashes * 2 + 1, u'\\');
        } else {
            out.append(backslashes, u'\\');
        }
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, u'\\');
    out += u'"';
    return out;
}

std::optional<std::u16string> quoteProgramName(std::u16string_view program)
{
    const bool hasQuote = program.find(u'"') != std::u16string_view::npos;
    const bool hasBlank = program.find_first_of(u" \t") != std::u16string_view::npos;
    if (!program.empty() && !hasBlank && program.front() != u'"')
        return std::u16string(program);
    if (hasQuote)
        return std::nullopt;
    return u"\"" + std::u16string(program) + u"\"";
}

std::optional<std::u16string> joinCommandLine(const std::vector<std::u16string> &arguments)
{
    std::u16string line;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (i == 0) {
            const std::optional<std::u16string> program = quoteProgramName(arguments[0]);
            if (!program)
                return std::nullopt;
            line = *program;
            continue;
        }
        line += u' ';
        line += quoteArgument(arguments[i]);
    }
    return line;
}

} // namespace platform
