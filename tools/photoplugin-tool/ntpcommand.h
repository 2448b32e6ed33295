#pragma once

#include <string>
#include <vector>

namespace tool {

// photoplugin-tool ntp HOST [PORT] [--retries N] [--interval MS]: queries the time server and
// prints its time as milliseconds since 1970-01-01 UTC and as ISO 8601 UTC. Returns 0 on an
// answer, 1 when the query failed, 2 on a usage error.
int runNtp(const std::vector<std::string> &arguments);

} // namespace tool
