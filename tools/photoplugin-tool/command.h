#pragma once

#include <string>
#include <vector>

namespace tool {

// One subcommand: its name, its synopsis (the usage line), a one-line summary for --help, and
// the routine that runs it with the arguments after the name. The routine returns the exit status
// (2 for a usage error, after printing what was wrong).
struct Command
{
    const char *name;
    const char *synopsis;
    const char *summary;
    int (*run)(const std::vector<std::string> &arguments);
};

// Every subcommand, in the order --help lists them.
const std::vector<Command> &commands();

// text (UTF-8, from the command line, a file or the network) as a terminal can show it: control
// characters escaped as the loader shows them (platform::terminalText), so that no argument or
// answer can send the terminal commands. Every message of the tool goes through it.
std::string shown(const std::string &text);

// Prints "photoplugin-tool: MESSAGE" (shown) and the synopsis of the named command; returns 2.
int usageError(const char *command, const std::string &message);

// What a command's argument names: a file or a folder.
enum class PathKind
{
    File,
    Folder,
};

// True when path (UTF-8) names an existing file or folder as kind says; otherwise prints in one
// line "photoplugin-tool: COMMAND: PATH: " and what it found instead, and returns false.
bool checkPath(const char *command, const std::string &path, PathKind kind);

} // namespace tool
