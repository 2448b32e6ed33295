#include "help.h"

namespace loader::help {

const char kDefaultModule[] = PHOTOPLUGIN_MODULE_FROM_BINDIR " beside this program's folder";
const char kCommandLineText[] = "TEXT (UTF-8) unchanged";
// An exit status has 8 bits.
const char kClockStatuses[] = "0, 1, or 255 for -1";

} // namespace loader::help
