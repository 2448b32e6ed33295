#pragma once

#include "options/optionmap.h"
#include "platform/hresult.h"

#include <QString>

// Sets the machine's clock to now - "localtime" + "internettime" (milliseconds since 1970-01-01
// 00:00 UTC, each a plain unsigned decimal number of 64 bits), with the system-time privilege
// enabled around the change. Returns 0 when the clock was set, 1 when the system refused, and
// -1, touching neither the clock nor the privilege, when either value is missing, empty or not
// such a number.
// The value check and the system's refusal each trace why the clock was not set.
int syncSystemTime(const OptionMap &options);

// Why syncSystemTime would return -1 for options, in one line naming the option ("internettime"
// or "localtime") and what is wrong with it; empty when both values are such numbers.
QString clockValuesProblem(const OptionMap &options);

// Enables (enable nonzero) or disables the named privilege of the process. Returns kSOk on
// success, kEInvalidArg for a null or empty name (without asking the platform), kEFail when the
// platform could not do it.
platform::HResult enablePrivilege(const char16_t *name, int enable);
