#pragma once

#include "entry/commandline.h"
#include "entry/handoff.h"
// The module's exported EntryPoint, which entrypoint_win.cpp and entrypoint_linux.cpp define.
#include "photoplugin_entrypoint.h"

// The hand-off request for a parsed command line: the application "photo2pdf" in the default
// mode, the "appId" option in the named mode; "src", "action" and "photo_token" from the
// options (empty when absent) and the files joined with "|".
HandOffRequest handOffRequestFor(EntryMode mode, const OptionMap &options,
                                 const QStringList &files);

// What EntryPoint does with its command line (zero-terminated UTF-16, not null): in the clock
// mode it ends the process with the clock status (Calls::endProcess) and returns that status
// should the call come back; otherwise it hands off and returns 1 when the launcher was started,
// 0 when it could not be.
int runEntryPoint(const char16_t *commandLine);
