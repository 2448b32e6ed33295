// Reading a file from outside gives its bytes and the state it had when it was read, which the
// readers keep to tell a changed file from an unchanged one.
#include "platform/linux/regularfile_linux.h"

#include "tempdir.h"

#include <gtest/gtest.h>

namespace {

using namespace platform::native;

TEST(RegularFileLinux, ReadGivesTheBytesAndTheStateOfTheFile)
{
    const TempDir dir;
    const std::string path = dir.write("file", "content").string();
    std::string bytes;
    FileState state;
    ASSERT_EQ(readRegularFile(path, 100, bytes, state), FileStatus::Ok);
    EXPECT_EQ(bytes, "content");
    FileState now;
    ASSERT_TRUE(statFile(path, now));
    EXPECT_TRUE(state == now);
    EXPECT_EQ(state.size, 7);
}

} // namespace
