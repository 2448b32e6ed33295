#include "cmd_ntp.h"
#include "command.h"

namespace tool {

// Each subcommand's routine lives in its own file.

const std::vector<Command> &commands()
{
    static const std::vector<Command> list = {
        {"ntp", "ntp HOST [PORT] [--retries N] [--interval MS]", runNtp},
    };
    return list;
}

} // namespace tool
