#pragma once

#include "support/clockcapability.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace testsupport {

// Drops the clock capability before any test of the program runs, so that no mistake in a test
// can set the machine's clock; stops the program when it cannot be dropped.
class NoClockCapability : public testing::Environment
{
public:
    void SetUp() override
    {
        if (!dropClockCapability()) {
            std::fprintf(stderr, "cannot drop CAP_SYS_TIME; not running clock tests\n");
            std::abort();
        }
    }
};

#define PHOTOPLUGIN_NO_CLOCK_CAPABILITY()                                                          \
    const testing::Environment *const g_noClockCapability =                                        \
        testing::AddGlobalTestEnvironment(new testsupport::NoClockCapability)

} // namespace testsupport
