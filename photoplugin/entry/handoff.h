#pragma once

#include "entry/handoffrequest.h"

// Starts the suite's launcher with the request: first from its command line in the system
// directory without a window; when that fails, writes "create process failed" to the debugger
// output and starts it detached with the program and the argument list, in the caller's working
// directory and with no inherited descriptor or handle beyond standard input, output and error.
// True when either way started it; never waits for it. A refused request (handOffRefusal)
// starts nothing: its debug text is written and the result is false. A command line of
// platform::kMaxCommandLine units or more is never cut: neither way is tried with it.
bool startHandOff(const HandOffRequest &request);
