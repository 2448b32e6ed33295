#pragma once

#include "entry/commandline.h"
#include "entry/handoff.h"
#include "photoplugin_export.h"

// The hand-off request for a parsed command line: the application "photo2pdf" in the default
// mode, the "appId" option in the named mode; "src", "action" and "photo_token" from the
// options (empty when absent) and the files joined with "|".
HandOffRequest handOffRequestFor(EntryMode mode, const OptionMap &options,
                                 const QStringList &files);

// The module's exported entry, called the way a command-line loader calls a library entry. Only
// commandLine (zero-terminated UTF-16, not null) is used. In the clock mode it ends the process
// through exit() with the clock status; otherwise it hands off and returns 1 when the launcher
// was started, 0 when it could not be.
#if defined(_WIN32)
extern "C" PHOTOPLUGIN_EXPORT int __stdcall EntryPoint(void *window, void *instance,
                                                       const wchar_t *commandLine, int show);
#else
extern "C" PHOTOPLUGIN_EXPORT int EntryPoint(void *window, void *instance,
                                             const char16_t *commandLine, int show);
#endif
