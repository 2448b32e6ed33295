// The end of the process as the C library's exit: its status, and the exit handlers run first.
#include "platform/processend.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

void sayHandlerRan()
{
    std::fputs("exit handler ran\n", stderr);
}

[[noreturn]] void endWithHandler(int status)
{
    std::atexit(sayHandlerRan);
    platform::native::endProcess(status);
}

TEST(ProcessEnd, EndsWithTheStatusAfterTheExitHandlers)
{
    EXPECT_EXIT(endWithHandler(0), testing::ExitedWithCode(0), "exit handler ran");
    EXPECT_EXIT(endWithHandler(7), testing::ExitedWithCode(7), "exit handler ran");
}

} // namespace
