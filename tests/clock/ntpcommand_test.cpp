// photoplugin-tool ntp end to end: against a real chronyd serving on a loopback port (started and
// stopped here, never allowed to adjust the clock), against a silent peer, and with bad usage.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QUdpSocket>

#include <pwd.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Runs the command-line tool as a child process and checks its exit code, output and running time,
// with three kinds of peer behind it: a real chronyd, a UDP socket that stays silent, and one that
// sends scripted replies. runTool and runAgainstPeer both condense a run into a ToolRun, whose
// exitCode stays -1 when the child did not end normally, so a crash or time-out cannot pass for a
// real exit code. ChronyServer starts and stops the daemon; the zone tests share one instance for
// the suite, while the rights test has its own. Cases that need chronyd, root or unshare are
// skipped when these are absent.
struct ToolRun
{
    int exitCode = -1;
    QStringList out;
    QString err;
    qint64 msecs = 0; // how long it ran
};

// Runs the tool with the arguments, TZ set to zone unless zone is null; through program (given
// the tool's path and the arguments after its own) when that is not empty.
ToolRun runTool(const QStringList &arguments, const char *zone = nullptr,
                const QStringList &program = {})
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // A null zone leaves whatever TZ this process inherited; it does not remove the variable.
    if (zone)
        environment.insert("TZ", zone);
    process.setProcessEnvironment(environment);
    QElapsedTimer clock;
    clock.start();
    if (program.isEmpty())
        process.start(TOOL_PATH, arguments);
    else
        process.start(program.first(), program.mid(1) + QStringList{TOOL_PATH} + arguments);
    ToolRun run;
    // A child that never started, ran past 30 s or crashed leaves the result at its defaults, so
    // checks on 0, 1 or 2 fail against -1.
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.msecs = clock.elapsed();
    run.exitCode = process.exitCode();
    // Dropping empty parts keeps the final newline from counting as a line, so two printed lines
    // give a size of 2. The error text stays whole, newline included, because some tests match it
    // exactly.
    run.out = QString::fromUtf8(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// A free UDP port on the loopback address (free when asked; the caller binds it soon after).
quint16 freeUdpPort()
{
    // Port 0 makes the system pick a free port. The probe releases it on return, so another
    // process may take it before the caller binds; ChronyServer::start tries again with a new port
    // for that reason.
    QUdpSocket probe;
    probe.bind(QHostAddress(QHostAddress::LocalHost), 0);
    return probe.localPort();
}

// Looks in PATH first and then in the sbin directories, which an ordinary user's PATH may lack.
// The result is empty when there is no chronyd, and callers skip on that.
QString findChronyd()
{
    QString path = QStandardPaths::findExecutable("chronyd");
    if (path.isEmpty())
        path = QStandardPaths::findExecutable("chronyd", {"/usr/sbin", "/sbin"});
    return path;
}

// Whether an NTP server answers a client request on the loopback port within the time.
bool answersOn(quint16 port, int msecs)
{
    QUdpSocket client;
    client.connectToHost(QHostAddress::LocalHost, port);
    QByteArray request(48, '\0');
    // 0x1B is binary 00 011 011: leap indicator 0, version 3, mode 3 (client).
    request[0] = 0x1B;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < msecs) {
        // The request is sent again on each pass, since one that arrives before the server has
        // bound its port is lost. A refused port can end the wait early, and the pause below then
        // keeps the loop from spinning.
        client.write(request);
        if (client.waitForReadyRead(100) && client.pendingDatagramSize() >= 48)
            return true;
        client.readAll();
        QThread::msleep(50);
    }
    return false;
}

// chronyd as an NTP server on a loopback port, with its files in a temporary directory: -x so
// it never touches the clock, -4 and bindaddress so it listens on 127.0.0.1 only, no command
// port and no command socket. Started as root it drops to its own user; otherwise it runs as
// the caller.
class ChronyServer
{
public:
    ~ChronyServer() { stop(); }

    // Gives a new daemon up to three ports, and counts it as started when it has answered a real
    // request, not merely when the process exists. Each failed attempt is stopped before the next
    // replaces the directory and the process.
    bool start(const QString &chronyd)
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            m_port = freeUdpPort();
            if (startOn(chronyd) && answersOn(m_port, 5000))
                return true;
            stop();
        }
        return false;
    }

    void stop()
    {
        // With no process there is nothing to do, so an explicit stop followed by the destructor
        // is harmless.
        if (!m_process)
            return;
        m_process->terminate();
        // Waiting also reaps the child. Without it the pid would linger as a zombie and still
        // accept signal 0, which the rights test checks. A daemon that ignores the polite request
        // for 5 s is killed.
        if (!m_process->waitForFinished(5000)) {
            m_process->kill();
            m_process->waitForFinished(5000);
        }
        m_process.reset();
    }

    quint16 port() const { return m_port; }
    qint64 pid() const { return m_process ? m_process->processId() : 0; }
    bool running() const { return m_process && m_process->state() == QProcess::Running; }
    QString log() const { return m_process ? QString::fromUtf8(m_process->readAll()) : QString(); }

private:
    bool startOn(const QString &chronyd)
    {
        // A fresh directory for each attempt; assigning it removes the previous one with its
        // files.
        m_directory = std::make_unique<QTemporaryDir>();
        const QString dir = m_directory->path();
        // -d keeps chronyd in the foreground, so the process started here is the daemon itself and
        // its pid and end can be followed. It also sends the log to the terminal channels instead
        // of syslog.
        QStringList arguments = {"-4", "-x", "-d", "-f", dir + "/chrony.conf"};
        if (geteuid() == 0) {
            // chronyd switches to its own user and must still write its files.
            const passwd *user = getpwnam("_chrony");
            // The temporary directory is open to its owner alone, so it has to belong to the
            // account chronyd drops to. Where there is no such account the change of owner is
            // skipped and the start goes on.
            if (user && chown(QFile::encodeName(dir).constData(), user->pw_uid, user->pw_gid) != 0)
                return false;
        } else {
            // -U lets chronyd start without root, and -u names the caller so that it does not try
            // to change user. A user id without a passwd entry has no name to pass, so the start
            // fails.
            const passwd *self = getpwuid(geteuid());
            if (!self)
                return false;
            arguments << "-U"
                      << "-u" << QString::fromLocal8Bit(self->pw_name);
        }
        QFile config(dir + "/chrony.conf");
        if (!config.open(QIODevice::WriteOnly))
            return false;
        // The local stratum line lets chronyd serve time although it has no source of its own;
        // without it the server would not count as synchronised. The port fills %1 first, then the
        // directory fills both places of %2.
        config.write(QStringLiteral("port %1\n"
                                    "bindaddress 127.0.0.1\n"
                                    "allow 127.0.0.1\n"
                                    "local stratum 10\n"
                                    "cmdport 0\n"
                                    "bindcmdaddress /\n"
                                    "pidfile %2/chronyd.pid\n"
                                    "driftfile %2/drift\n")
                         .arg(m_port)
                         .arg(dir)
                         .toUtf8());
        // Closing flushes the text to disk before chronyd is launched to read it.
        config.close();
        m_process = std::make_unique<QProcess>();
        m_process->setProcessChannelMode(QProcess::MergedChannels);
        m_process->start(chronyd, arguments);
        // True here means that the process was launched; whether it serves is for answersOn to
        // find out.
        return m_process->waitForStarted(5000);
    }

    // Holds the configuration, pid and drift files, so it must live as long as the daemon.
    // Declared before the process, it is destroyed after it.
    std::unique_ptr<QTemporaryDir> m_directory;
    std::unique_ptr<QProcess> m_process;
    quint16 m_port = 0;
};

// One line of /proc/PID/status, after its label, or empty.
QString statusField(qint64 pid, const char *label)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return {};
    // The label includes its colon: for "Uid:" a line with four tab-separated ids comes back as
    // those ids, the tabs between them kept and the outer white space trimmed.
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(label))
            return QString::fromLatin1(line.mid(int(qstrlen(label)))).trimmed();
    return {};
}

// QCoreApplication keeps a reference to argc and uses argv for its whole life, hence the statics.
// The object is made once and left alive until the program ends.
void ensureApplication()
{
    static int argc = 1;
    static char name[] = "clock_ntp_command_test";
    static char *argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
}

// Shares one chronyd among the tests of a suite, as starting it is slow. The suite set-up only
// records a failure; SetUp then reports it in each test.
class NtpCommandServerTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ensureApplication();
        const QString chronyd = findChronyd();
        if (chronyd.isEmpty())
            return;
        s_server = new ChronyServer;
        if (!s_server->start(chronyd))
            s_startError = "chronyd did not start serving: " + s_server->log().toStdString();
    }

    static void TearDownTestSuite()
    {
        delete s_server;
        s_server = nullptr;
    }

    void SetUp() override
    {
        // No server object means that chronyd was not found, which skips the test. A chronyd that
        // is there but did not serve is a failure instead.
        if (!s_server)
            GTEST_SKIP() << "chronyd is not installed (scripts/install-deps.sh installs chrony)";
        ASSERT_TRUE(s_startError.empty()) << s_startError;
    }

    static ChronyServer *s_server;
    static std::string s_startError;
};

ChronyServer *NtpCommandServerTest::s_server = nullptr;
std::string NtpCommandServerTest::s_startError;

class NtpCommandZoneTest : public NtpCommandServerTest,
                           public testing::WithParamInterface<const char *>
{
};

// The server reads the same machine's clock, so the printed time must fall between the two
// readings, apart from the fraction it drops. A zone offset slipping in would be far outside:
// Asia/Kolkata alone is 19,800,000 ms.
TEST_P(NtpCommandZoneTest, PrintsTheServerTimeWithinASecondOfTheClock)
{
    const QString port = QString::number(s_server->port());
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    const ToolRun run = runTool({"ntp", "127.0.0.1", port}, GetParam());
    const qint64 after = QDateTime::currentMSecsSinceEpoch();
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    ASSERT_EQ(run.out.size(), 2) << run.out.join('|').toStdString();

    bool number = false;
    const qint64 msecs = run.out[0].toLongLong(&number);
    ASSERT_TRUE(number) << run.out[0].toStdString();
    // The answer carries whole seconds: up to a second behind the clock, never ahead.
    EXPECT_GE(msecs, before - 1000);
    EXPECT_LE(msecs, after);

    EXPECT_TRUE(run.out[1].endsWith('Z')) << run.out[1].toStdString();
    // The trailing Z makes Qt read the text as UTC, so the comparison below does not depend on the
    // zone of the test process.
    const QDateTime iso = QDateTime::fromString(run.out[1], Qt::ISODate);
    ASSERT_TRUE(iso.isValid()) << run.out[1].toStdString();
    EXPECT_EQ(iso.toMSecsSinceEpoch(), msecs);
}

INSTANTIATE_TEST_SUITE_P(Zones, NtpCommandZoneTest,
                         testing::Values(nullptr, "UTC", "Europe/Amsterdam", "Asia/Kolkata",
                                         "America/St_Johns", "Pacific/Kiritimati"),
                         [](const testing::TestParamInfo<const char *> &instance) {
                             // Test names may hold letters, digits and underscores, so
                             // Europe/Amsterdam becomes Europe_Amsterdam. The null zone needs a
                             // name of its own, as a std::string cannot be built from null.
                             std::string name = instance.param ? instance.param : "Unset";
                             for (char &c : name)
                                 if (c == '/')
                                     c = '_';
                             return name;
                         });

TEST(NtpCommandChronyd, RunsWithoutTheRightToSetTheClockAndStops)
{
    ensureApplication();
    const QString chronyd = findChronyd();
    if (chronyd.isEmpty())
        GTEST_SKIP() << "chronyd is not installed (scripts/install-deps.sh installs chrony)";
    ChronyServer server;
    ASSERT_TRUE(server.start(chronyd)) << server.log().toStdString();
    // The pid has to be taken now: stop() drops the process, and pid() returns 0 after that.
    const qint64 pid = server.pid();

    // The four ids are real, effective, saved and file system. All must be other than 0, since a
    // saved 0 would let the daemon take root back.
    const QStringList uids = statusField(pid, "Uid:").split('\t', Qt::SkipEmptyParts);
    ASSERT_EQ(uids.size(), 4);
    if (geteuid() == 0) {
        for (const QString &uid : uids)
            EXPECT_NE(uid, "0") << "chronyd kept root";
    }
    bool hex = false;
    // The kernel prints the mask in hexadecimal without a prefix, hence base 16. An unreadable
    // status gives an empty string, which fails the conversion and is caught below.
    const qulonglong capabilities = statusField(pid, "CapEff:").toULongLong(&hex, 16);
    ASSERT_TRUE(hex);
    const int capSysTime = 25;
    // Shifting by 25 brings the wanted bit to the bottom: a mask of 0x2000000 gives 1, while 0x400
    // gives 0.
    EXPECT_EQ((capabilities >> capSysTime) & 1, 0u) << "chronyd may set the clock";

    const quint16 port = server.port();
    server.stop();
    EXPECT_FALSE(server.running());
    // Signal 0 delivers nothing and just asks whether the process exists.
    const int signalled = kill(pid_t(pid), 0);
    // Saved at once, because the checks that follow may make calls that change errno.
    const int error = errno;
    EXPECT_EQ(signalled, -1);
    EXPECT_EQ(error, ESRCH);
    QUdpSocket rebind;
    EXPECT_TRUE(rebind.bind(QHostAddress(QHostAddress::LocalHost), port)) << "port still held";
}

class NtpCommandSilentPeerTest : public testing::TestWithParam<int>
{
};

// The peer is bound but not read until the tool has ended; the system queues the requests
// meanwhile, so they can be counted afterwards.
TEST_P(NtpCommandSilentPeerTest, SendsOnceAndOncePerResendThenFails)
{
    ensureApplication();
    const int resends = GetParam();
    const int interval = 100;
    QUdpSocket peer;
    ASSERT_TRUE(peer.bind(QHostAddress(QHostAddress::LocalHost), 0));
    const ToolRun run =
        runTool({"ntp", "127.0.0.1", QString::number(peer.localPort()), "--retries",
                 QString::number(resends), "--interval", QString::number(interval)});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_TRUE(run.err.startsWith("photoplugin-tool: ntp: ")) << run.err.toStdString();
    // Each request is followed by one full interval of waiting. With 3 resends that is 4 * 100 =
    // 400 ms, and the tenth of slack for timers that fire early lowers the bound to 360 ms.
    EXPECT_GE(run.msecs, (resends + 1) * interval * 9 / 10);

    int requests = 0;
    while (peer.hasPendingDatagrams()) {
        // The pending size can be -1, which must not become a buffer length.
        QByteArray datagram(int(qMax<qint64>(peer.pendingDatagramSize(), 0)), '\0');
        peer.readDatagram(datagram.data(), datagram.size());
        EXPECT_EQ(datagram.size(), 48);
        EXPECT_EQ(datagram.left(4).toHex(), QByteArray("1b0004fa"));
        ++requests;
    }
    EXPECT_EQ(requests, 1 + resends);
}

INSTANTIATE_TEST_SUITE_P(Resends, NtpCommandSilentPeerTest, testing::Values(0, 3));

// A peer on loopback that answers each request with reply(request), while the tool runs with no
// resends, 300 ms to wait.
ToolRun runAgainstPeer(const std::function<QByteArray(const QByteArray &)> &reply)
{
    QUdpSocket peer;
    if (!peer.bind(QHostAddress(QHostAddress::LocalHost), 0))
        return {};
    QProcess process;
    process.start(TOOL_PATH, {"ntp", "127.0.0.1", QString::number(peer.localPort()), "--retries",
                              "0", "--interval", "300"});
    QElapsedTimer clock;
    clock.start();
    // One thread serves both sides: the short wait paces the loop and notices the end of the tool,
    // and in between the queued requests are answered. The 30 s limit keeps a hung tool from
    // blocking the tests.
    while (!process.waitForFinished(5) && clock.elapsed() < 30000) {
        while (peer.hasPendingDatagrams()) {
            QByteArray request(int(qMax<qint64>(peer.pendingDatagramSize(), 0)), '\0');
            QHostAddress address;
            quint16 port = 0;
            peer.readDatagram(request.data(), request.size(), &address, &port);
            peer.writeDatagram(reply(request), address, port);
        }
    }
    ToolRun run;
    if (process.state() != QProcess::NotRunning || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.msecs = clock.elapsed();
    run.exitCode = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// A stratum-2 server's answer to the request: 2023-11-14T22:13:20Z.
QByteArray serverAnswer(const QByteArray &request)
{
    QByteArray bytes(48, '\0');
    bytes[0] = 0x1C;
    bytes[1] = 2;
    // The server proves which request it answers by returning the client's transmit timestamp
    // (bytes 40 to 47) as the originate timestamp (bytes 24 to 31).
    bytes.replace(24, 8, request.mid(40, 8));
    // 0xE8FE6F80 is 3,908,988,800 s after 1900; less the 2,208,988,800 s up to 1970 that leaves
    // 1,700,000,000. The fraction stays zero.
    bytes.replace(40, 4, QByteArray::fromHex("e8fe6f80"));
    return bytes;
}

// One scripted reply and what the tool must make of it. The message is compared only when the exit
// code is not 0.
struct PeerCase
{
    const char *name;
    std::function<QByteArray(const QByteArray &)> reply;
    int exitCode;
    const char *message; // after "photoplugin-tool: ntp: 127.0.0.1:PORT: "
};

// googletest finds this by its name and prints the row's name instead of the raw bytes of the
// struct.
void PrintTo(const PeerCase &row, std::ostream *out)
{
    *out << row.name;
}

class NtpCommandPeerTest : public testing::TestWithParam<PeerCase>
{
};

TEST_P(NtpCommandPeerTest, SaysInOneLineWhyTheAnswerWasRefused)
{
    ensureApplication();
    const PeerCase &row = GetParam();
    const ToolRun run = runAgainstPeer(row.reply);
    EXPECT_EQ(run.exitCode, row.exitCode) << run.err.toStdString();
    if (row.exitCode == 0) {
        EXPECT_EQ(run.out, (QStringList{"1700000000000", "2023-11-14T22:13:20Z"}));
        return;
    }
    EXPECT_TRUE(run.out.isEmpty());
    // The port is chosen at run time, so any digits will do there. The dot does not match a
    // newline, so the captured reason cannot run over several lines.
    const QRegularExpression line(
        QStringLiteral("^photoplugin-tool: ntp: 127\\.0\\.0\\.1:[0-9]+: (.*)\n$"));
    const QRegularExpressionMatch match = line.match(run.err);
    ASSERT_TRUE(match.hasMatch()) << run.err.toStdString();
    EXPECT_EQ(match.captured(1), QString::fromUtf8(row.message));
}

INSTANTIATE_TEST_SUITE_P(
    Answers, NtpCommandPeerTest,
    testing::Values(
        PeerCase{"ServerAnswer", serverAnswer, 0, ""},
        PeerCase{"KissOfDeath",
                 [](const QByteArray &request) {
                     QByteArray bytes = serverAnswer(request);
                     // 0xDC is binary 11 011 100: leap indicator 3, version 3, mode 4. With
                     // stratum 0 the reference identifier in bytes 12 to 15 carries the kiss code.
                     // The originate timestamp from serverAnswer stays valid, so the tool believes
                     // it and ends with a message of its own.
                     bytes[0] = char(0xDC);
                     bytes[1] = 0;
                     bytes.replace(12, 4, "RATE");
                     return bytes.replace(40, 8, QByteArray(8, '\0'));
                 },
                 1, "the server refused to answer (kiss-o'-death RATE)"},
        PeerCase{"ClientMode",
                 [](const QByteArray &request) {
                     QByteArray bytes = serverAnswer(request);
                     // Only the mode differs from a good answer. The tool drops such a reply and
                     // waits on, so the reason appears as part of the time-out message.
                     bytes[0] = 0x1B;
                     return bytes;
                 },
                 1,
                 "no answer after 0 resends; the answer was refused: mode 3, not 4 (server) or "
                 "5 (broadcast)"},
        PeerCase{"NotTheRequestsOriginate",
                 [](const QByteArray &request) {
                     return serverAnswer(request).replace(24, 8, QByteArray(8, '\x11'));
                 },
                 1,
                 "no answer after 0 resends; the answer was refused: its originate timestamp "
                 "is not the transmit timestamp of the request"},
        PeerCase{"EightBytes",
                 [](const QByteArray &request) { return serverAnswer(request).mid(40, 8); }, 1,
                 "no answer after 0 resends; the answer was refused: it has 8 bytes, fewer than "
                 "the 48 of the header"}),
    [](const testing::TestParamInfo<PeerCase> &instance) {
        return std::string(instance.param.name);
    });

struct UsageCase
{
    const char *name;
    QStringList arguments;
};

class NtpCommandUsageTest : public testing::TestWithParam<UsageCase>
{
};

// Exit code 2 is for wrong arguments, unlike the 1 of a query that failed. The ports 0 and 65536
// lie just outside the valid range of 1 to 65535.
TEST_P(NtpCommandUsageTest, ExitsWithTwoAndTheSynopsis)
{
    ensureApplication();
    const ToolRun run = runTool(QStringList{"ntp"} + GetParam().arguments);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_TRUE(run.err.contains("usage: photoplugin-tool ntp HOST [PORT]"))
        << run.err.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Errors, NtpCommandUsageTest,
    testing::Values(UsageCase{"NoHost", {}}, UsageCase{"PortZero", {"127.0.0.1", "0"}},
                    UsageCase{"PortTooLarge", {"127.0.0.1", "65536"}},
                    UsageCase{"PortNotANumber", {"127.0.0.1", "ntp"}},
                    UsageCase{"ExtraArgument", {"127.0.0.1", "123", "x"}},
                    UsageCase{"RetriesMissing", {"127.0.0.1", "--retries"}},
                    UsageCase{"RetriesNegative", {"127.0.0.1", "--retries", "-1"}},
                    UsageCase{"IntervalZero", {"127.0.0.1", "--interval", "0"}},
                    UsageCase{"UnknownOption", {"127.0.0.1", "--wait"}}),
    [](const testing::TestParamInfo<UsageCase> &instance) {
        return std::string(instance.param.name);
    });

// A name server that never answers, for this process's mount namespace only: the tool reads a
// resolv.conf bound over the system's, naming a silent socket on a loopback address.
TEST(NtpCommandUnresolvedName, SaysSoAfterTheResendsWithoutWaitingForTheResolver)
{
    ensureApplication();
    const QString unshare = QStandardPaths::findExecutable("unshare");
    if (geteuid() != 0 || unshare.isEmpty())
        GTEST_SKIP() << "needs root and unshare for a mount namespace of its own";
    QUdpSocket silentServer;
    if (!silentServer.bind(QHostAddress("127.0.0.77"), 53))
        GTEST_SKIP() << "cannot bind 127.0.0.77:53";
    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    QFile resolvConf(directory.filePath("resolv.conf"));
    ASSERT_TRUE(resolvConf.open(QIODevice::WriteOnly));
    // With these options the resolver would wait 5 s in each of 2 attempts, far longer than the
    // tool's own limit, so the two can be told apart by time.
    resolvConf.write("nameserver 127.0.0.77\noptions timeout:5 attempts:2\n");
    resolvConf.close();

    // In the shell line $0 is the prepared file and "$@" is the tool with its arguments. exec
    // replaces the shell, so the exit code is the tool's own, and the mount vanishes with the
    // namespace.
    const ToolRun run =
        runTool({"ntp", "ntp.example.org", "--retries", "1", "--interval", "200"}, nullptr,
                {unshare, "-m", "sh", "-c", R"(mount --bind "$0" /etc/resolv.conf && exec "$@")",
                 resolvConf.fileName()});
    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_EQ(run.err, "photoplugin-tool: ntp: ntp.example.org:123: the host name did not "
                       "resolve within 1 resends, 200 ms apart\n");
    // One request and one resend at 200 ms make about 400 ms, against some 10 s for the resolver.
    EXPECT_LT(run.msecs, 3000) << "waited for the resolver's own time-out";
    // Proves that the bound file was in use; otherwise the name might have failed for another
    // reason.
    EXPECT_TRUE(silentServer.hasPendingDatagrams()) << "the resolver never asked the server";
}

TEST(NtpCommandHelp, ToolHelpListsTheCommand)
{
    ensureApplication();
    const ToolRun tool = runTool({"--help"});
    EXPECT_EQ(tool.exitCode, 0);
    // filter keeps the lines that contain this text, so other commands may be listed beside it.
    EXPECT_FALSE(tool.out.filter("  ntp HOST [PORT] [--retries N] [--interval MS]").isEmpty())
        << tool.out.join('\n').toStdString();
    const ToolRun command = runTool({"ntp", "--help"});
    EXPECT_EQ(command.exitCode, 0);
    EXPECT_EQ(command.out,
              (QStringList{"usage: photoplugin-tool ntp HOST [PORT] [--retries N] [--interval MS]",
                           "  ask a time server for the time"}));
}

} // namespace
