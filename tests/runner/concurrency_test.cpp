// Hand-offs from several threads at once on the one runner: every request starts, each exactly
// as it was given, and the caches filled on the way (the installation root, the photo host) are
// shared safely. Run under ThreadSanitizer too (scripts/test-tsan.sh), which reports any race.
#include "formats/cmdline.h"
#include "platform/calls.h"
#include "runner/kphotopluginrunner.h"
#include "support/temporaryhome.h"

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {

PHOTOPLUGIN_TEMPORARY_HOME();

constexpr int kThreads = 8;
constexpr int kRequestsPerThread = 50;

// Records the launcher starts of every thread, and runs as the suite's photo application.
class ConcurrentCalls : public platform::Calls
{
public:
    bool startProcess(const std::u16string &commandLine, const std::vector<std::u16string> &,
                      const std::u16string &) override
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        m_lines.push_back(commandLine);
        return true;
    }
    std::u16string executablePath(std::size_t) override { return u"C:/Suite/juxphoto+.exe"; }
    std::vector<std::u16string> lines()
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        return m_lines;
    }

private:
    std::mutex m_lock;
    std::vector<std::u16string> m_lines;
};

QString fileOf(int thread, int request)
{
    return QString("t%1-r%2.jpg").arg(thread).arg(request);
}

TEST(RunnerConcurrencyTest, EveryThreadsRequestsStartAsGiven)
{
    const testsupport::TemporaryHome &home = testsupport::TemporaryHome::current();
    ASSERT_TRUE(QDir().mkpath(home.path("suite/office6")));
    testsupport::TemporaryHome::setInstallRoot(QSettings::UserScope, home.path("suite/office6"));
    ConcurrentCalls calls;
    const platform::ScopedCalls scope(calls);
    KPhotoPluginRunner runner;

    // Every thread waits for the others, so the first requests (which fill the caches) overlap.
    std::atomic<int> waiting{kThreads};
    std::atomic<int> started{0};
    std::vector<std::thread> threads;
    for (int thread = 0; thread < kThreads; ++thread) {
        threads.emplace_back([&, thread] {
            waiting.fetch_sub(1);
            while (waiting.load() > 0)
                std::this_thread::yield();
            for (int request = 0; request < kRequestsPerThread; ++request) {
                const QVariantMap params{
                    {"appId", "photo2pdf"}, {"src", "menu"}, {"file", fileOf(thread, request)}};
                if (runner.run("picferry", params))
                    started.fetch_add(1);
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();

    EXPECT_EQ(started.load(), kThreads * kRequestsPerThread);
    std::set<QString> files;
    for (const std::u16string &line : calls.lines()) {
        const std::vector<std::u16string> arguments = formats::splitWindowsCommandLine(line);
        ASSERT_EQ(arguments.size(), 8u);
        EXPECT_EQ(QString::fromStdU16String(arguments[0]), home.path("suite/vrnlaunch.exe"));
        EXPECT_EQ(QString::fromStdU16String(arguments[6]), "/src=D_photo_menu");
        const QString payload = QString::fromUtf8(
            QByteArray::fromBase64(QString::fromStdU16String(arguments[7]).mid(12).toLatin1()));
        files.insert(payload);
    }
    std::set<QString> expected;
    for (int thread = 0; thread < kThreads; ++thread)
        for (int request = 0; request < kRequestsPerThread; ++request)
            expected.insert("\"/file=" + fileOf(thread, request) + "\"");
    EXPECT_EQ(files, expected);
}

} // namespace
