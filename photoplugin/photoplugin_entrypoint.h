#pragma once

// The module's exported entry, for a host that links the module or looks the entry up by name.
// It is called the way a command-line loader calls a library entry: a window handle, a module
// instance handle, the command-line text (zero-terminated UTF-16, not null) and a show flag, of
// which only the text is used. It returns 1 when the suite's launcher was started and 0 when it
// could not be; a text beginning with /syncsystemtime sets the clock instead and ends the
// process with the clock's status.
//
// On Windows it has the standard calling convention (stdcall) and is exported without the
// decoration of that convention, both as EntryPoint and as EntryPointW, the name rundll32
// looks for first and hands wide text to: "rundll32 photoplugin.dll,EntryPoint TEXT".
#include "photoplugin_export.h"

#if defined(_WIN32)
#include <stddef.h> // wchar_t in C
// The module itself exports the entry through its definition file, undecorated.
#if defined(PHOTOPLUGIN_BUILDING_MODULE)
#define PHOTOPLUGIN_ENTRY_API
#else
#define PHOTOPLUGIN_ENTRY_API __declspec(dllimport)
#endif
#elif !defined(__cplusplus)
#include <uchar.h> // char16_t in C
#endif

#ifdef __cplusplus
extern "C" {
#endif

#if defined(_WIN32)
PHOTOPLUGIN_ENTRY_API int __stdcall EntryPoint(void *window, void *instance,
                                               const wchar_t *commandLine, int show);
#else
PHOTOPLUGIN_EXPORT int EntryPoint(void *window, void *instance, const char16_t *commandLine,
                                  int show);
#endif

#ifdef __cplusplus
}
#endif
