/*
 * Forwards only the command line; the other three parameters are ignored.
 */
#include "entry/entrypoint.h"

extern "C" int EntryPoint(void *, void *, const char16_t *commandLine, int)
{
    return runEntryPoint(commandLine);
}
