// Settings files from outside: every file Qt would read is read through the platform's check,
// whatever bytes the environment holds and however the file is swapped meanwhile. Each case sets
// the environment it reads in and installs its own platform seam, so the module-wide caches
// start empty; the environment is restored afterwards.
#include "entry/handoffplan.h"
#include "entry/settingsreading.h"
#include "entry/suitepaths.h"

#include "platform/calls.h"
#include "support/qtprinting.h"
#include "support/recordingcalls.h"
#include "support/temporaryhome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <utility>
#include <vector>

using testsupport::RecordingCalls;
using testsupport::TemporaryHome;

namespace {

PHOTOPLUGIN_TEMPORARY_HOME();

const QString kKey = QStringLiteral("6.0/Common/InstallRoot");
const QByteArray kSettings = "[6.0]\nCommon\\InstallRoot=/suite/office6\n";

// The name Qt opens for a path given in the environment's bytes (its decoding, then encoding).
QByteArray qtName(const QByteArray &raw)
{
    return QFile::encodeName(QFile::decodeName(raw));
}

bool makeParent(const QByteArray &path)
{
    return QDir().mkpath(QFileInfo(QFile::decodeName(path)).path());
}

bool writeFile(const QByteArray &path, const QByteArray &bytes)
{
    QFile file(QFile::decodeName(path));
    return makeParent(path) && file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

// The environment of one case for its lifetime: each variable given a value, or removed when the
// value is empty; restored as it was on destruction.
class CaseEnvironment
{
public:
    explicit CaseEnvironment(const std::vector<std::pair<const char *, QByteArray>> &variables)
    {
        for (const auto &[name, value] : variables) {
            m_saved.push_back({name, qEnvironmentVariableIsSet(name), qgetenv(name)});
            value.isEmpty() ? qunsetenv(name) : qputenv(name, value);
        }
    }
    ~CaseEnvironment()
    {
        for (auto saved = m_saved.rbegin(); saved != m_saved.rend(); ++saved)
            saved->set ? qputenv(saved->name, saved->value) : qunsetenv(saved->name);
    }
    CaseEnvironment(const CaseEnvironment &) = delete;
    CaseEnvironment &operator=(const CaseEnvironment &) = delete;

private:
    struct Saved
    {
        const char *name;
        bool set;
        QByteArray value;
    };
    std::vector<Saved> m_saved;
};

// Reads with the effective user and group "nobody" while it lives, when the program runs as
// root (root reads every file); back to root on destruction.
class WithoutRoot
{
public:
    WithoutRoot()
    {
        if (geteuid() != 0)
            return;
        m_dropped = setegid(65534) == 0 && seteuid(65534) == 0;
    }
    ~WithoutRoot()
    {
        if (m_dropped && (seteuid(0) != 0 || setegid(0) != 0))
            ADD_FAILURE() << "could not take root back";
    }
    WithoutRoot(const WithoutRoot &) = delete;
    WithoutRoot &operator=(const WithoutRoot &) = delete;

    bool ready() const { return m_dropped || geteuid() != 0; }

private:
    bool m_dropped = false;
};

class SettingsReadingTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_root = QFile::encodeName(TemporaryHome::current().path(
            testing::UnitTest::GetInstance()->current_test_info()->name()));
        ASSERT_TRUE(QDir().mkpath(QFile::decodeName(m_root)));
    }

    // The environment of one case below root: its own user and system directories.
    std::vector<std::pair<const char *, QByteArray>> ownDirectories(const QByteArray &root) const
    {
        return {{"XDG_CONFIG_HOME", root + "/config"}, {"XDG_CONFIG_DIRS", root + "/system"}};
    }

    QByteArray m_root;
};

// A FIFO where Qt would read a settings file, and the environment that names it: whatever
// way the name is reached, the settings read as missing at once, and the debug output and the
// setting name the file by the name Qt gives it. A later file of the scope that holds the key
// is not read: the search stops at the refused file.
TEST_F(SettingsReadingTest, FifoWhereverQtWouldReadIsRefused)
{
    const struct
    {
        const char *name;
        std::vector<std::pair<const char *, QByteArray>> environment; // ROOT: the case's folder
        QByteArray fifo;                                              // the file Qt would open
        QByteArray later; // a file read after it in the same scope, holding the key; or none
    } cases[] = {
        {"byte 0xff in XDG_CONFIG_HOME",
         {{"XDG_CONFIG_HOME", "ROOT/c\xff"}},
         qtName("ROOT/c\xff") + "/torvanel/Office.conf",
         {}},
        {"byte 0xe9 in HOME",
         {{"XDG_CONFIG_HOME", ""}, {"HOME", "ROOT/h\xe9"}},
         qtName("ROOT/h\xe9") + "/.config/torvanel/Office.conf",
         {}},
        {"byte 0xff in XDG_CONFIG_DIRS",
         {{"XDG_CONFIG_DIRS", "ROOT/s\xff"}},
         qtName("ROOT/s\xff") + "/torvanel/Office.conf",
         {}},
        {"dot-dot after a link",
         {{"XDG_CONFIG_HOME", "ROOT/link/../c"}},
         "ROOT/c/torvanel/Office.conf",
         {}},
        {"dot-dot after a missing folder",
         {{"XDG_CONFIG_HOME", "ROOT/config/../config2"}},
         "ROOT/config2/torvanel/Office.conf",
         {}},
        {"organisation file of the user", {}, "ROOT/config/torvanel.conf", {}},
        {"application file of the user, the key in the user's organisation file",
         {},
         "ROOT/config/torvanel/Office.conf",
         "ROOT/config/torvanel.conf"},
        {"organisation file of a system directory",
         {{"XDG_CONFIG_DIRS", "ROOT/system1:ROOT/system2"}},
         "ROOT/system2/torvanel.conf",
         {}},
        {"application file of a later system directory",
         {{"XDG_CONFIG_DIRS", "ROOT/system1:ROOT/system2"}},
         "ROOT/system2/torvanel/Office.conf",
         {}},
        {"application file of a system directory, the key in its organisation file",
         {{"XDG_CONFIG_DIRS", "ROOT/system1:ROOT/system2"}},
         "ROOT/system1/torvanel/Office.conf",
         "ROOT/system2/torvanel.conf"},
    };
    ASSERT_NE(qtName("c\xff"), QByteArray("c\xff")) << "the locale's codec keeps every byte";
    int index = 0;
    for (const auto &c : cases) {
        const QByteArray root = m_root + '/' + QByteArray::number(index++);
        auto environment = ownDirectories(root);
        for (const auto &[name, value] : c.environment)
            environment.emplace_back(name, QByteArray(value).replace("ROOT", root));
        const QByteArray fifo = QByteArray(c.fifo).replace("ROOT", root);
        ASSERT_TRUE(makeParent(fifo)) << c.name;
        ASSERT_EQ(mkfifo(fifo.constData(), 0600), 0) << c.name;
        if (!c.later.isEmpty()) {
            ASSERT_TRUE(writeFile(QByteArray(c.later).replace("ROOT", root), kSettings)) << c.name;
        }
        // The link leads elsewhere: what the raw path names does not exist.
        ASSERT_TRUE(QDir().mkpath(QFile::decodeName(root + "/elsewhere/deep")));
        ASSERT_EQ(symlink((root + "/elsewhere/deep").constData(), (root + "/link").constData()), 0);

        alarm(20); // a reading that waits on the FIFO ends the program and fails the test
        const CaseEnvironment caseEnvironment(environment);
        RecordingCalls fake;
        const platform::ScopedCalls scoped(fake);
        const InstallRootSetting found = installRootSettingFound();
        alarm(0);
        const QStringList answer{found.value, found.refusal,
                                 fake.debugTexts.empty()
                                     ? QString()
                                     : QString::fromStdU16String(fake.debugTexts.front())};
        const QString refusal = "not a regular file: " + QFile::decodeName(fifo);
        EXPECT_EQ(answer.value(0), "") << c.name;
        EXPECT_EQ(answer.value(1), refusal) << c.name;
        EXPECT_TRUE(answer.value(2).contains(refusal))
            << c.name << ": " << answer.value(2).toStdString();
    }
}

// A link switched between a regular file, a FIFO and a sparse file of 1 GiB while the settings
// are read again and again: each reading gives the value or a refusal, never waits and never
// reads more than the limit.
TEST_F(SettingsReadingTest, LinkSwitchedWhileReadingNeverWaitsNorReadsTooMuch)
{
    const QByteArray regular = m_root + "/regular.conf";
    const QByteArray fifo = m_root + "/fifo.conf";
    const QByteArray sparse = m_root + "/sparse.conf";
    ASSERT_TRUE(writeFile(regular, kSettings));
    ASSERT_EQ(mkfifo(fifo.constData(), 0600), 0);
    ASSERT_TRUE(writeFile(sparse, ""));
    ASSERT_EQ(truncate(sparse.constData(), 1LL << 30), 0);
    const QByteArray link = m_root + "/config/torvanel/Office.conf";
    ASSERT_TRUE(makeParent(link));
    ASSERT_EQ(symlink(regular.constData(), link.constData()), 0);

    const QStringList answer = [&] {
        alarm(60);
        const CaseEnvironment caseEnvironment(ownDirectories(m_root));
        RecordingCalls fake;
        const platform::ScopedCalls scoped(fake);
        std::atomic<bool> done{false};
        std::thread switcher([&] {
            const QByteArray next = link + ".next";
            for (unsigned turn = 0; !done; ++turn) {
                const QByteArray &target = turn % 3 == 0 ? regular : turn % 3 == 1 ? fifo : sparse;
                unlink(next.constData());
                if (symlink(target.constData(), next.constData()) == 0)
                    rename(next.constData(), link.constData());
            }
        });
        int values = 0, refusals = 0, other = 0;
        QString firstOther;
        for (int i = 0; i < 300; ++i) {
            const SettingReading reading =
                readSetting(QSettings::UserScope, "torvanel", "Office", kKey);
            if (reading.value.toString() == "/suite/office6")
                ++values;
            else if (reading.refusal.startsWith("not a regular file: ") ||
                     reading.refusal.startsWith("larger than 4194304 bytes: "))
                ++refusals;
            else if (++other == 1)
                firstOther = reading.value.toString() + " / " + reading.refusal;
        }
        done = true;
        switcher.join();
        alarm(0);
        rusage usage = {};
        getrusage(RUSAGE_SELF, &usage);
        return QStringList{QString::number(values + refusals), firstOther,
                           usage.ru_maxrss < 256 * 1024
                               ? "bounded"
                               : "peak " + QString::number(usage.ru_maxrss) + " KiB"};
    }();
    EXPECT_EQ(answer, (QStringList{"300", "", "bounded"}));
}

// A file Qt would read that exists but cannot be opened is said to be unreadable, and the scope
// then has no value: not a missing setting.
TEST_F(SettingsReadingTest, UnreadableFileIsReportedAsUnreadable)
{
    // Its own folder that anyone may pass through, for a reader that is not root.
    QTemporaryDir own;
    ASSERT_TRUE(own.isValid());
    ASSERT_EQ(chmod(QFile::encodeName(own.path()).constData(), 0755), 0);
    const QByteArray root = QFile::encodeName(own.path());
    const QByteArray file = root + "/config/torvanel/Office.conf";
    ASSERT_TRUE(writeFile(file, kSettings));
    ASSERT_EQ(chmod(file.constData(), 0), 0);

    const QStringList answer = [&] {
        const CaseEnvironment caseEnvironment(ownDirectories(root));
        const WithoutRoot withoutRoot;
        if (!withoutRoot.ready())
            return QStringList{"could not give up root"};
        RecordingCalls fake;
        const platform::ScopedCalls scoped(fake);
        const HandOffPlan plan = planHandOff(HandOffRequest{});
        return QStringList{settingScopeName(plan.installRoot.scope), plan.installRoot.refusal,
                           handOffFailureReason(plan)};
    }();
    const QString refusal = "cannot be read: " + QFile::decodeName(file);
    ASSERT_EQ(answer.size(), 3) << answer.join('\n').toStdString();
    EXPECT_EQ(answer[0], "none");
    EXPECT_EQ(answer[1], refusal);
    EXPECT_TRUE(answer[2].endsWith(": settings file " + refusal)) << answer[2].toStdString();
}

// The verbose label "through a fallback file" comes from the reading itself: the user's own
// file, a FIFO by the time the label is made, is not read a second time.
TEST_F(SettingsReadingTest, FallbackLabelReadsNothingAgain)
{
    // The user's organisation file is a fallback of the user's settings.
    ASSERT_TRUE(writeFile(m_root + "/config/torvanel.conf", kSettings));
    const QByteArray ownFile = m_root + "/config/torvanel/Office.conf";
    ASSERT_TRUE(makeParent(ownFile));
    struct FifoOnTrace : RecordingCalls
    {
        QByteArray fifo;
        bool traceRequested() override
        {
            mkfifo(fifo.constData(), 0600);
            return true;
        }
    };
    alarm(20);
    const CaseEnvironment caseEnvironment(ownDirectories(m_root));
    FifoOnTrace fake;
    fake.fifo = ownFile;
    const platform::ScopedCalls scoped(fake);
    const InstallRootSetting found = installRootSettingFound();
    alarm(0);
    QStringList answer{found.value, foundThroughFallback(found) ? "fallback" : "own"};
    for (const std::u16string &text : fake.traceTexts)
        answer << QString::fromStdU16String(text);
    ASSERT_EQ(answer.size(), 3) << answer.join('\n').toStdString();
    EXPECT_EQ(answer[0], "/suite/office6");
    EXPECT_EQ(answer[1], "fallback");
    EXPECT_TRUE(answer[2].endsWith("(through a fallback file)")) << answer[2].toStdString();
}

// A value from any file but its scope's own application file came through one of Qt's
// fallbacks, the user's organisation file included; the scope is the store that answered.
TEST_F(SettingsReadingTest, FallbackIsEveryFileButTheScopesApplicationFile)
{
    const struct
    {
        const char *file; // below the case's folder
        const char *scope;
        bool fallback;
    } cases[] = {
        {"config/torvanel/Office.conf", "user", false},
        {"config/torvanel.conf", "user", true},
        {"system/torvanel/Office.conf", "system", false},
        {"system/torvanel.conf", "system", true},
    };
    int index = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        const QByteArray root = m_root + "/fallback" + QByteArray::number(index++);
        ASSERT_TRUE(writeFile(root + '/' + c.file, kSettings));
        const CaseEnvironment caseEnvironment(ownDirectories(root));
        RecordingCalls fake;
        const platform::ScopedCalls scoped(fake);
        const InstallRootSetting found = installRootSettingFound();
        EXPECT_EQ((QStringList{found.value, settingScopeName(found.scope),
                               foundThroughFallback(found) ? "fallback" : "own"}),
                  (QStringList{"/suite/office6", c.scope, c.fallback ? "fallback" : "own"}));
    }
}

// Qt keeps the files it parsed by name and reads one again only when its size or time
// changed; the copies it is given reuse names, so a file rewritten with the same size is
// still read anew each time.
TEST_F(SettingsReadingTest, SameSizeRewriteIsReadAnew)
{
    const QByteArray file = m_root + "/config/torvanel/Office.conf";
    const QStringList answer = [&] {
        const CaseEnvironment caseEnvironment(ownDirectories(m_root));
        RecordingCalls fake;
        const platform::ScopedCalls scoped(fake);
        QStringList wrong;
        for (int i = 0; i < 40; ++i) {
            const QString value = "/suite" + QString::number(i % 10);
            writeFile(file, "[6.0]\nCommon\\InstallRoot=" + value.toUtf8() + "\n");
            const QString read =
                readSetting(QSettings::UserScope, "torvanel", "Office", kKey).value.toString();
            if (read != value)
                wrong << value + " read as " + read;
        }
        return wrong;
    }();
    EXPECT_EQ(answer, QStringList{});
}

} // namespace
