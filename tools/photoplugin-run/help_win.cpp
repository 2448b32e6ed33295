#include "help.h"

namespace loader::help {

const char kDefaultModule[] = PHOTOPLUGIN_MODULE_FROM_BINDIR " in this program's folder";
// The program's arguments are the wide command line's.
const char kCommandLineText[] = "TEXT unchanged";
// An exit code has 32 bits: -1 is 0xFFFFFFFF.
const char kClockStatuses[] = "0, 1 or -1";

} // namespace loader::help
