// The Linux backend keeps the last files read: it must still see every change of a file, and
// answer from every file when more are read than it keeps. It reads only regular files of a
// bounded size, and a large file costs time linear in its size.
#include "platform/profile.h"

#include "inplacerewrite_linux.h"
#include "support/hostilefile_linux.h"
#include "support/recordingcalls.h"
#include "tempdir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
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

// The same file, rewritten with the same size within the same second: the times tell the new
// text from the kept one by their nanoseconds.
TEST(ProfileLinuxTest, ARewriteWithinTheSameSecondIsSeen)
{
    const TempDir dir;
    const std::filesystem::path file = dir.path() / "a.ini";
    ASSERT_TRUE(testsupport::rewriteWithinTheSecond(file, "[S]\nk=first\n", "[S]\nk=other\n", [&] {
        EXPECT_EQ(platform::native::readProfileString(u"S", u"k", kCapacity, file.u16string()),
                  u"first");
    }));
    EXPECT_EQ(platform::native::readProfileString(u"S", u"k", kCapacity, file.u16string()),
              u"other");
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
        for (std::size_t i = 0; i < 20; ++i) {
            const std::string index = std::to_string(i);
            EXPECT_EQ(platform::native::readProfileString(u"S", u"k", kCapacity, paths[i]),
                      std::u16string(index.begin(), index.end()));
        }
    }
}

class ProfileHostileFile : public testing::TestWithParam<testsupport::HostileKind>
{
};

TEST_P(ProfileHostileFile, ReadsAsAMissingFileWithOneDebugLine)
{
    const TempDir dir;
    const std::filesystem::path file = dir.path() / "cfgs" / "oem.ini";
    ASSERT_TRUE(testsupport::makeHostile(file, GetParam()));
    std::u16string answer = u"unset";
    testsupport::expectRefusedAtOnce(file, [&] {
        answer = platform::native::readProfileString(u"Support", u"JUXPDFStandalone", kCapacity,
                                                     file.u16string());
    });
    EXPECT_EQ(answer, u"");
}

INSTANTIATE_TEST_SUITE_P(Kinds, ProfileHostileFile, testing::ValuesIn(testsupport::kHostileKinds),
                         testsupport::hostileKindName);

TEST(ProfileLinuxTest, AFileOverTheLimitReadsAsMissing)
{
    const TempDir dir;
    const std::u16string path = dir.write(u"big.ini", "[S]\nk=v\n");
    // Sparse: the limit is passed without writing megabytes.
    ASSERT_EQ(truncate((dir.path() / "big.ini").c_str(),
                       static_cast<off_t>(platform::native::kLargestProfileFile)),
              0);
    EXPECT_EQ(platform::native::readProfileString(u"S", u"k", kCapacity, path), u"v");
    ASSERT_EQ(truncate((dir.path() / "big.ini").c_str(),
                       static_cast<off_t>(platform::native::kLargestProfileFile + 1)),
              0);
    testsupport::RecordingCalls fake;
    const platform::ScopedCalls scoped(fake);
    EXPECT_EQ(platform::native::readProfileString(u"S", u"k", kCapacity, path), u"");
    EXPECT_EQ(fake.debugTexts.size(), 1u);
}

// Each section must not be compared with every earlier one: 200 000 sections take a few tens
// of milliseconds when the cost is linear, minutes when it is quadratic.
TEST(ProfileLinuxTest, ManySectionsCostLinearTime)
{
    const TempDir dir;
    std::string text;
    for (int i = 0; i < 200000; ++i)
        text += "[S" + std::to_string(i) + "]\nk=" + std::to_string(i) + "\n";
    text += "[Support]\nJUXPDFStandalone=true\n";
    const std::u16string path = dir.write(u"oem.ini", text);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(platform::native::readProfileString(u"Support", u"JUXPDFStandalone", kCapacity, path),
              u"true");
    EXPECT_EQ(platform::native::readProfileString(u"s199999", u"K", kCapacity, path), u"199999");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

} // namespace
