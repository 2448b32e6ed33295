/*
 * Holds the table that ties each subcommand's name to its help text and routine. The program's
 * main file searches it to run a command, and walks it for the help list and for the synopsis
 * after a usage error.
 */
#include "command.h"
#include "ntpcommand.h"

namespace tool {

// Each subcommand's routine lives in its own file, NAMEcommand.cpp.
int runProtect(const std::vector<std::string> &arguments);   // protectcommand.cpp
int runUnprotect(const std::vector<std::string> &arguments); // protectcommand.cpp
int runVersion(const std::vector<std::string> &arguments);   // versioncommand.cpp
int runConfig(const std::vector<std::string> &arguments);    // configcommand.cpp
int runLocate(const std::vector<std::string> &arguments);    // locatecommand.cpp

const std::vector<Command> &commands()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. A name here must equal the one its routine passes to usageError(), or no synopsis is
    // printed.
    static const std::vector<Command> list = {
        {"protect", "protect TEXT", "the protected form of TEXT (UTF-8)", runProtect},
        {"unprotect", "unprotect TEXT", "the plain text of a protected form", runUnprotect},
        {"ntp", "ntp HOST [PORT] [--retries N] [--interval MS]", "ask a time server for the time",
         runNtp},
        {"version", "version FILE SUBBLOCK", "a string of FILE's version resource", runVersion},
        {"config", "config DIR KEY", "the product configuration's answer for KEY over DIR",
         runConfig},
        {"locate", "locate", "the installation root and the edition of this process", runLocate},
    };
    return list;
}

} // namespace tool
