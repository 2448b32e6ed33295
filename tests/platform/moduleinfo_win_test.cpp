// The Windows backend's system directory is the one Windows gives a 32-bit program: its name
// stays "system32" under WOW64, the redirection to the WOW64 directory is the file system's.
#include "platform/moduleinfo.h"
#include "platform/paths.h"

#include <gtest/gtest.h>

#include <cwctype>

namespace {

TEST(SystemDirectoryWinTest, IsSystem32EvenUnderWow64)
{
    std::u16string directory = platform::native::systemDirectory(platform::kMaxPath);
    for (char16_t &c : directory)
        c = static_cast<char16_t>(std::towlower(c));
    ASSERT_GT(directory.size(), 9u);
    EXPECT_EQ(directory.substr(directory.size() - 9), u"\\system32");
    EXPECT_EQ(directory[1], u':');
}

} // namespace
