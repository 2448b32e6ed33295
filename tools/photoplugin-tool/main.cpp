// photoplugin-tool: diagnostic subcommands over the module's pieces.
#include "command.h"
#include "toolversion.h"

#include "formats/utf.h"
#include "platform/debugoutput.h"
#include "platform/programarguments.h"

#include <QFileInfo>

#include <cstdio>
#include <cstring>

namespace tool {

std::string shown(const std::string &text)
{
    // terminalText takes UTF-16, so the UTF-8 text is converted first.
    return platform::terminalText(formats::utf8ToUtf16(text));
}

int usageError(const char *command, const std::string &message)
{
    std::fprintf(stderr, "photoplugin-tool: %s\n", shown(message).c_str());
    // A null command, as main passes before any subcommand is known, matches no entry, so only the
    // message and the --help hint appear.
    for (const Command &entry : commands())
        if (command && std::strcmp(entry.name, command) == 0)
            std::fprintf(stderr, "usage: photoplugin-tool %s\n", entry.synopsis);
    std::fprintf(stderr, "Try 'photoplugin-tool --help'.\n");
    return 2;
}

bool checkPath(const char *command, const std::string &path, PathKind kind)
{
    const QFileInfo info(QString::fromStdString(path));
    const char *problem = nullptr;
    // Existence is tested first because isDir() is also false for a missing path: a missing file
    // would otherwise pass, and a missing folder would be called "not a folder".
    if (!info.exists())
        problem = kind == PathKind::File ? "no such file" : "no such folder";
    else if (kind == PathKind::File && info.isDir())
        problem = "a folder, not a file";
    else if (kind == PathKind::Folder && !info.isDir())
        problem = "not a folder";
    if (!problem)
        return true;
    std::fprintf(stderr, "photoplugin-tool: %s: %s: %s\n", command, shown(path).c_str(), problem);
    return false;
}

} // namespace tool

namespace {

void printHelp()
{
    std::printf("usage: photoplugin-tool COMMAND [ARGUMENTS...]\n"
                "       photoplugin-tool COMMAND --help\n"
                "       photoplugin-tool --help | --version\n\n"
                "Runs one diagnostic command with the module's own code.\n\nCommands:\n");
    // The longest synopsis, that of ntp, has 45 characters and just fits the 46-column field; a
    // longer one would push its summary out of line.
    for (const tool::Command &entry : tool::commands())
        std::printf("  %-46s %s\n", entry.synopsis, entry.summary);
    std::printf("\nExit status: 0 on success, 1 when the command failed, 2 on a usage error.\n");
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<std::string> arguments;
    for (const std::u16string &argument : platform::native::programArguments(argc, argv))
        arguments.push_back(formats::utf16ToUtf8(argument));
    // The first element is the program's own name, so a command needs at least two. This check
    // also keeps the begin() + 2 below within the vector.
    if (arguments.size() < 2)
        return tool::usageError(nullptr, "missing command");
    const std::string name = arguments[1];
    if (name == "--help" || name == "-h" || name == "help") {
        printHelp();
        return 0;
    }
    if (name == "--version") {
        tool::printVersion("photoplugin-tool");
        return 0;
    }
    // What follows the command's name: "version FILE SUBBLOCK" leaves FILE and SUBBLOCK, and
    // "locate" alone leaves an empty list.
    const std::vector<std::string> rest(arguments.begin() + 2, arguments.end());
    for (const tool::Command &entry : tool::commands()) {
        if (name != entry.name)
            continue;
        // COMMAND --help is the command's help, for every command.
        if (rest.size() == 1 && (rest[0] == "--help" || rest[0] == "-h")) {
            // Only a lone --help or -h is answered here; with another argument beside it, it goes
            // to the command's routine as an ordinary argument.
            std::printf("usage: photoplugin-tool %s\n  %s\n", entry.synopsis, entry.summary);
            return 0;
        }
        // The routine's return value becomes the exit status of the program.
        return entry.run(rest);
    }
    return tool::usageError(nullptr, "unknown command '" + name + "'");
}
