#pragma once

// The hosts of the module-load benchmark: fresh processes that each time one thing and print
// its nanoseconds (and what they found) on standard output.
namespace bench {

// dlopen of library, every symbol bound at once (binding "now") or functions at their first
// call ("lazy"), with or without a login session (scenario "session" or "none"). Prints the
// nanoseconds and whether the module's runner appeared on the application object.
int loadHost(int argc, char **argv, const char *library, const char *scenario, const char *binding);

// The module's start-up work done by the same code linked into this program, each part timed
// where the module runs it (this program finds the version library where an installed program
// does, ../lib/photoplugin beside its directory). Prints the
// nanoseconds of the cipher key, loading the version library, the edition's question, the
// installation locator (with that answer known), the module-wide product configuration, and
// whether the library loaded and the root was found.
int partsHost(int argc, char **argv, const char *scenario);

// The shell search alone, as the locator runs it first. Prints its nanoseconds.
int searchHost(int argc, char **argv, const char *scenario);

// A bare loop over /proc reading of each process its executable's link ("link") or its
// command name ("name"). Prints its nanoseconds and the processes it read.
int procLoopHost(int argc, char **argv, const char *what);

} // namespace bench
