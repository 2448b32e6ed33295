#include "command.h"

namespace tool {

// Each subcommand's routine lives in its own file.
int runVersion(const std::vector<std::string> &arguments); // versioncommand.cpp

const std::vector<Command> &commands()
{
    static const std::vector<Command> list = {
        {"version", "version FILE SUBBLOCK", runVersion},
    };
    return list;
}

} // namespace tool
