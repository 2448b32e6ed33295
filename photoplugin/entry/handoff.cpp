/*
 * Plans the launcher's start, then carries that plan out at once.
 */
#include "entry/handoff.h"

#include "entry/handoffplan.h"

bool startHandOff(const HandOffRequest &request)
{
    return startPlannedHandOff(planHandOff(request));
}
