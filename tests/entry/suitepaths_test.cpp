/*
 * Exercises the installation root setting, the launcher path derived from it, the system directory
 * and the recognition of the photo host process. The fixture clears the setting in both scopes,
 * tests write values into a temporary home, and the module reads them under a ScopedCalls seam.
 * What the module remembers belongs to that seam, so a test that needs a fresh reading installs a
 * new one, while the caching tests make several calls under one. RecordingCalls stands in for the
 * platform: it supplies chosen answers and records the buffer capacities it was asked with.
 * Several tests gather successive answers in one list, so a single comparison covers the whole
 * sequence.
 */
#include "entry/suitepaths.h"

#include "platform/calls.h"
#include "support/qtprinting.h"
#include "support/recordingcalls.h"
#include "support/temporaryhome.h"

#include <QDir>

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

using testsupport::RecordingCalls;
using testsupport::TemporaryHome;

namespace {

PHOTOPLUGIN_TEMPORARY_HOME();

QString yesNo(bool value)
{
    return value ? QStringLiteral("yes") : QStringLiteral("no");
}

// The setting as a freshly loaded module reads it: a seam of its own starts without the
// module-wide caches.
QString installRootOfAFreshModule()
{
    // Locals are destroyed in reverse order, so the seam ends before the backend it was given goes
    // away.
    platform::Calls backend;
    const platform::ScopedCalls scoped(backend);
    return installRootSetting();
}

class SuitePathsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // canonicalPath() drops the trailing "." and resolves symbolic links. It gives an empty
        // string for a directory that does not exist, so the home must be there by now.
        m_home = QDir(TemporaryHome::current().path(".")).canonicalPath();
        // The scopes are cleared before each test, since a value left by an earlier one would
        // answer for its scope.
        setInstallRoot(QSettings::UserScope, {});
        setInstallRoot(QSettings::SystemScope, {});
    }

    static void setInstallRoot(QSettings::Scope scope, const QVariant &value)
    {
        TemporaryHome::setInstallRoot(scope, value);
    }

    QString m_home;
};

TEST_F(SuitePathsTest, LauncherIsInTheParentOfTheInstallationRoot)
{
    // Only "My Suite/office6" is created. "missing" does not exist but its parent does, so
    // stepping up still works there, whereas "no parent" is absent and leaves the path unchanged.
    QDir().mkpath(m_home + "/My Suite/office6");
    EXPECT_EQ(launcherPathIn(m_home + "/My Suite/office6"), m_home + "/My Suite/vrnlaunch.exe");
    EXPECT_EQ(launcherPathIn(m_home + "/My Suite/office6/"), m_home + "/My Suite/vrnlaunch.exe");
    EXPECT_EQ(launcherPathIn(m_home + "/My Suite/missing"), m_home + "/My Suite/vrnlaunch.exe");
    // Without a parent the directory stays where it is.
    EXPECT_EQ(launcherPathIn(m_home + "/no parent/office6"),
              m_home + "/no parent/office6/vrnlaunch.exe");
#ifndef _WIN32
    // The file system's root has nothing above it, and joining the name to it must not double the
    // slash.
    EXPECT_EQ(launcherPathIn("/"), "/vrnlaunch.exe");
#endif
    // An empty root is the current directory.
    QDir parent = QDir::current();
    // cdUp() fails in the file system's root, so this part needs a working directory below it.
    ASSERT_TRUE(parent.cdUp());
    EXPECT_EQ(launcherPathIn(""), parent.path() + "/vrnlaunch.exe");
}

TEST_F(SuitePathsTest, UserScopeComesFirst)
{
    setInstallRoot(QSettings::UserScope, m_home + "/user/office6");
    setInstallRoot(QSettings::SystemScope, m_home + "/system/office6");
    // Both scopes hold a value here, so the answer shows the order of the lookup and not merely
    // which scope is filled.
    EXPECT_EQ(QStringList{installRootOfAFreshModule()}, QStringList{m_home + "/user/office6"});
}

TEST_F(SuitePathsTest, SystemScopeWhenTheUserScopeHasNoValue)
{
    setInstallRoot(QSettings::SystemScope, m_home + "/system/office6");
    EXPECT_EQ(QStringList{installRootOfAFreshModule()}, QStringList{m_home + "/system/office6"});
    // An empty string in the user scope counts as no value, and the lookup goes on to the system
    // scope.
    setInstallRoot(QSettings::UserScope, "");
    EXPECT_EQ(QStringList{installRootOfAFreshModule()}, QStringList{m_home + "/system/office6"});
}

TEST_F(SuitePathsTest, EmptySettingIsReadAgainAndAFoundOneIsKept)
{
    const QString first = m_home + "/first/office6";
    const QString second = m_home + "/second/office6";
    // The directory must exist because launcherPath() steps up to its parent; without it the
    // expected path would still contain "office6".
    QDir().mkpath(first);
    platform::Calls backend;
    const platform::ScopedCalls scoped(backend);
    // Two readings with nothing set both give "". The third finds the first root, which shows that
    // the empty answer was not kept. The fourth still gives the first root although the setting
    // has changed, and launcherPath() follows the kept value too.
    QStringList answers{installRootSetting(), installRootSetting()};
    setInstallRoot(QSettings::UserScope, first);
    answers << installRootSetting();
    setInstallRoot(QSettings::UserScope, second);
    answers << installRootSetting() << launcherPath();
    EXPECT_EQ(answers, (QStringList{"", "", first, first, m_home + "/first/vrnlaunch.exe"}));
}

// A byte array whose text is not the whole of it answers for its scope, even when nothing of
// its text is left, and is marked so that the hand-off refuses it; one that is whole is text.
TEST_F(SuitePathsTest, ByteArrayThatLosesCharactersAnswersAndIsMarked)
{
    // A usable system value is present so that skipping the user scope would show up as "system"
    // in the answer.
    setInstallRoot(QSettings::SystemScope, m_home + "/system/office6");
    // The explicit lengths keep the bytes after a NUL, at which a plain C string would end: 14 for
    // "/srv/S/office6", 1 for the NUL and 10 for "/elsewhere" make 25. The invalid byte 0xFF turns
    // into U+FFFD and counts as a loss, while valid UTF-8 does not.
    const struct
    {
        QByteArray bytes;
        QStringList answer; // value, scope, lossy
    } cases[] = {
        {QByteArray("/srv/S/office6\0/elsewhere", 25), {"/srv/S/office6", "user", "yes"}},
        {QByteArray("\0/srv/S/office6", 15), {"", "user", "yes"}},
        {"/srv/S/b\xff/office6", {QString::fromUtf16(u"/srv/S/b\uFFFD/office6"), "user", "yes"}},
        {"/srv/S/\xc3\xa9t\xc3\xa9/office6",
         {QString::fromUtf16(u"/srv/S/\u00e9t\u00e9/office6"), "user", "no"}},
    };
    for (const auto &c : cases) {
        setInstallRoot(QSettings::UserScope, c.bytes);
        // Each case needs its own seam, or a root kept from the case before could answer.
        platform::Calls backend;
        const platform::ScopedCalls scoped(backend);
        const InstallRootSetting found = installRootSettingFound();
        EXPECT_EQ((QStringList{found.value, settingScopeName(found.scope), yesNo(found.lossy)}),
                  c.answer);
    }
}

#ifndef _WIN32
// A settings file that is not a regular file (here a FIFO, on which Qt's reader would wait for
// ever, and a directory) makes its scope's settings read as missing.
TEST_F(SuitePathsTest, SettingsFileThatIsNoRegularFileReadsAsMissing)
{
    setInstallRoot(QSettings::SystemScope, m_home + "/system/office6");
    const QString userFile = TemporaryHome::current().path("config/torvanel/Office.conf");
    const QString systemFile = TemporaryHome::current().path("system-config/torvanel/Office.conf");
    const auto installRootOfAFreshModuleWithItsTexts = [] {
        // The default action of SIGALRM ends the process. The alarm(0) below cancels the timer so
        // that it cannot strike a later test.
        alarm(20); // a reading that waits on the FIFO ends the program and fails the test
        RecordingCalls fake;
        const platform::ScopedCalls scoped(fake);
        const QStringList answer{installRootSetting(), QString::number(fake.debugTexts.size())};
        alarm(0);
        return answer;
    };
    // mkfifo() fails on an existing path, so any settings file goes first. The result is not
    // checked because there may be none.
    QFile::remove(userFile);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(userFile).path()));
    ASSERT_EQ(mkfifo(QFile::encodeName(userFile).constData(), 0600), 0);
    // The user scope reads as missing, so the system value answers, and one debug text is
    // recorded.
    EXPECT_EQ(installRootOfAFreshModuleWithItsTexts(),
              (QStringList{m_home + "/system/office6", "1"}));
    ASSERT_TRUE(QFile::remove(userFile));

    QFile::remove(systemFile);
    ASSERT_TRUE(QDir().mkpath(systemFile));
    EXPECT_EQ(installRootOfAFreshModuleWithItsTexts(), (QStringList{"", "2"}));
    // Frees the path for the settings file, since the SetUp() of later tests writes to the system
    // scope again.
    ASSERT_TRUE(QDir().rmdir(systemFile));
}
#endif

TEST_F(SuitePathsTest, SystemDirectoryComesFromThePlatform)
{
    RecordingCalls fake;
    platform::ScopedCalls scoped(fake);
    fake.systemDirectoryAnswer = u"/system dir";
    EXPECT_EQ(systemDirectory(), "/system dir");
    fake.systemDirectoryAnswer = u"";
    EXPECT_EQ(systemDirectory(), "");
    // Two calls made two requests, so the directory is asked for anew each time, with room for 260
    // characters.
    EXPECT_EQ(fake.systemDirectoryCapacities, (std::vector<std::size_t>{260, 260}));
}

TEST_F(SuitePathsTest, PhotoHostOnceSeenStaysSeen)
{
    RecordingCalls fake;
    const platform::ScopedCalls scoped(fake);
    fake.executable = u"/opt/suite/juxphoto+.exe";
    QStringList seen{yesNo(isPhotoHostProcess())};
    fake.executable = u"/usr/bin/other";
    seen << yesNo(isPhotoHostProcess()) << QString::number(fake.executableCapacities.size());
    // The single recorded capacity proves that the second call answered from the remembered flag
    // without asking for the executable again.
    EXPECT_EQ(seen, (QStringList{"yes", "yes", "1"}));
}

// The flag belongs to the module's state: a new seam starts without it.
TEST_F(SuitePathsTest, PhotoHostSeenIsForgottenByANewSeam)
{
    {
        // The inner block ends this seam before the next one is installed.
        RecordingCalls fake;
        const platform::ScopedCalls scoped(fake);
        fake.executable = u"/opt/suite/juxphoto+.exe";
        ASSERT_TRUE(isPhotoHostProcess());
    }
    RecordingCalls fake;
    const platform::ScopedCalls scoped(fake);
    fake.executable = u"/usr/bin/other";
    EXPECT_FALSE(isPhotoHostProcess());
    // One request on the second fake shows that the answer came from a new examination.
    EXPECT_EQ(fake.executableCapacities.size(), 1u);
}

TEST_F(SuitePathsTest, PhotoHostNameIsCaseSensitiveAndExaminedAgainWhileNotSeen)
{
    RecordingCalls fake;
    const platform::ScopedCalls scoped(fake);
    fake.executable = u"/opt/suite/JuxPhoto+.exe";
    QStringList seen{yesNo(isPhotoHostProcess())};
    fake.executable = u"";
    seen << yesNo(isPhotoHostProcess());
    // The name is only part of a directory name here and still counts: it is looked for in the
    // whole path, not just in the file name.
    fake.executable = u"/opt/juxphoto+.exe.d/host";
    seen << yesNo(isPhotoHostProcess());
    seen << QString::number(fake.executableCapacities.size())
         << QString::number(fake.executableCapacities.front());
    EXPECT_EQ(seen, (QStringList{"no", "no", "yes", "3", "260"}));
}

TEST_F(SuitePathsTest, PhotoHostNameBeyondTheBufferIsMissed)
{
    RecordingCalls fake;
    const platform::ScopedCalls scoped(fake);
    // The slash and 250 letters take 251 characters and "/juxphoto+.exe" another 14. At 265 the
    // path exceeds the 260 asked for, so the end of the name is cut off and not recognised.
    fake.executable = u"/" + std::u16string(250, u'a') + u"/juxphoto+.exe";
    QStringList seen{yesNo(isPhotoHostProcess())};
    fake.executable.reset(); // this test program itself
    seen << yesNo(isPhotoHostProcess());
    EXPECT_EQ(seen, (QStringList{"no", "no"}));
}

} // namespace
