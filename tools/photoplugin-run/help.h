#pragma once

// What photoplugin-run's help says differently on each system (help_linux.cpp, help_win.cpp).
namespace loader::help {

// The module loaded without --module, and where it is looked for.
extern const char kDefaultModule[];

// How --command-line takes its TEXT.
extern const char kCommandLineText[];

// The clock mode's exit statuses as the system reports them.
extern const char kClockStatuses[];

} // namespace loader::help
