// photoplugin-tool: diagnostic subcommands over the module's pieces.
#include "command.h"

#include "formats/utf.h"
#include "platform/programarguments.h"

#include <cstdio>
#include <cstring>

namespace tool {

int usageError(const char *command, const std::string &message)
{
    std::fprintf(stderr, "photoplugin-tool: %s\n", message.c_str());
    for (const Command &entry : commands())
        if (command && std::strcmp(entry.name, command) == 0)
            std::fprintf(stderr, "usage: photoplugin-tool %s\n", entry.synopsis);
    std::fprintf(stderr, "Try 'photoplugin-tool --help'.\n");
    return 2;
}

} // namespace tool

namespace {

void printHelp()
{
    std::printf("usage: photoplugin-tool COMMAND [ARGUMENTS...]\n\n"
                "Runs one diagnostic command with the module's own code.\n\nCommands:\n");
    for (const tool::Command &entry : tool::commands())
        std::printf("  %-46s %s\n", entry.synopsis, entry.summary);
    std::printf("\nExit status: 0 on success, 1 when the command failed, 2 on a usage error.\n");
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<std::string> arguments;
    for (const std::u16string &argument : platform::native::programArguments(argc, argv))
        arguments.push_back(platform::utf16ToUtf8(argument));
    if (arguments.size() < 2)
        return tool::usageError(nullptr, "missing command");
    const std::string name = arguments[1];
    if (name == "--help" || name == "-h" || name == "help") {
        printHelp();
        return 0;
    }
    for (const tool::Command &entry : tool::commands()) {
        if (name == entry.name)
            return entry.run(std::vector<std::string>(arguments.begin() + 2, arguments.end()));
    }
    return tool::usageError(nullptr, "unknown command '" + name + "'");
}
