// The Linux backend keeps the last files read: it must still see every change of a file, and
// answer from every file when more are read than it keeps.
#include "platform/profile.h"

#include "tempdir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kCapacity = 2048;

// Another file put in the place of the first, of the same size and with the same times: only
// the file itself tells them apart.
TEST(ProfileLinuxTest, AFileReplacedByOneOfTheSameSizeAndTimesIsSeen)
{
    const TempDir dir;
    const std::u16string path = dir.write(u"a.ini", "[S]\nk=first\n");
    const std::u16string other = dir.write(u"b.ini", "[S]\nk=other\n");
    struct stat status = {};
    const std::string name = (dir.path() / "a.ini").string();
    const std::string otherName = (dir.path() / "b.ini").string();
    ASSERT_EQ(stat(name.c_str(), &status), 0);
    const timespec times[2] = {status.st_atim, status.st_mtim};
    ASSERT_EQ(utimensat(AT_FDCWD, otherName.c_str(), times, 0), 0);

    EXPECT_EQ(platform::native::readProfileString(u"S", u"k", kCapacity, path), u"first");
    ASSERT_EQ(std::rename(otherName.c_str(), name.c_str()), 0);
    EXPECT_EQ(platform::native::readProfileString(u"S", u"k", kCapacity, path), u"other");
}

TEST(ProfileLinuxTest, MoreFilesThanAreKeptAllAnswer)
{
    const TempDir dir;
    std::vector<std::u16string> paths;
    for (int i = 0; i < 20; ++i) {
        const std::string index = std::to_string(i);
        paths.push_back(dir.write(u"f" + std::u16string(index.begin(), index.end()) + u".ini",
                                  "[S]\nk=" + index + "\n"));
    }
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 20; ++i) {
            const std::string index = std::to_string(i);
            EXPECT_EQ(platform::native::readProfileString(u"S", u"k", kCapacity, paths[i]),
                      std::u16string(index.begin(), index.end()));
        }
    }
}

} // namespace
