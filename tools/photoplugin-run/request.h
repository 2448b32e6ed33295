#pragma once

#include <string>
#include <vector>

// What photoplugin-run says about a request beside calling the module, worked out with the
// module's own parser and hand-off plan (linked in, so what it shows is what the module does).
namespace loader {

// Prints to standard error a warning for each ARG that is an absolute path of an existing file
// which the command-line grammar reads as an option or a mode rather than as a file.
void warnAboutAbsolutePaths(const std::u16string &commandLine,
                            const std::vector<std::string> &arguments);

// Prints to standard output what the request in commandLine would start, without starting it.
// Returns the exit status: 0 when it would start the launcher, 1 when it would not (the reason
// printed); for the clock mode, which hands nothing off, 0 when the module would try to set the
// clock and 1 when it would refuse the values.
int printDryRun(const std::u16string &commandLine);

// For a clock request whose values the module refuses, prints to standard error in one line
// which value and why (the module then ends the process with status 255, -1), or that the
// target is out of range (status 1); this is said before the module runs, as it ends the
// process itself.
void explainClockValues(const std::u16string &commandLine);

// Prints to standard error, in one line, why the request in commandLine started nothing.
void explainFailedHandOff(const std::u16string &commandLine);

} // namespace loader
