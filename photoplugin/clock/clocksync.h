#pragma once

#include "options/optionmap.h"
#include "platform/hresult.h"

#include <QString>

// Sets the machine's clock to now - "localtime" + "internettime" (milliseconds since 1970-01-01
// 00:00 UTC, each a plain unsigned decimal number of 64 bits), with the system-time privilege
// enabled around the change. Returns 0 when the clock was set, 1 when the system refused, and
// -1, touching neither the clock nor the privilege, when either value is missing, empty or not
// such a number. A target the system's clock cannot take (clockTargetProblem) gives 1 before
// any system call.
// The value check and the system's refusal each trace why the clock was not set.
int syncSystemTime(const OptionMap &options);

// Why syncSystemTime would return -1 for options, in one line naming the option ("internettime"
// or "localtime") and what is wrong with it; empty when both values are such numbers.
QString clockValuesProblem(const OptionMap &options);

// Why the clock request in options cannot be carried out though both values are numbers, at the
// time now (milliseconds since 1970): its target, now - "localtime" + "internettime" as 64-bit
// two's complement, lies before 1970 or after the latest time the system's clock takes; one line
// naming the target as out of range. Empty when the target is in range or a value is no number
// (clockValuesProblem says that).
QString clockTargetProblem(const OptionMap &options, qint64 now);

// Enables (enable nonzero) or disables the named privilege of the process. Returns kSOk on
// success, kEInvalidArg for a null or empty name (without asking the platform), kEFail when the
// platform could not do it.
platform::HResult enablePrivilege(const char16_t *name, int enable);
