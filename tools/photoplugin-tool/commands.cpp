#include "command.h"

namespace tool {

// Each subcommand's routine lives in its own file.

const std::vector<Command> &commands()
{
    static const std::vector<Command> list = {
    };
    return list;
}

} // namespace tool
