// The NTP query object against a scripted UDP peer on loopback. The slots are private: the tests
// reach them through the real signals or by name through the meta-object, as a creator does.
#include "clock/pgetntpinfo.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QMetaMethod>
#include <QThread>
#include <QUdpSocket>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr quint32 epoch1970 = 0x83AA7E80; // 2 208 988 800 s after 1900-01-01 00:00 UTC

void ensureApplication()
{
    static int argc = 1;
    static char name[] = "clock_pgetntpinfo_test";
    static char *argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
}

quint32 secondsAt(const QByteArray &bytes, int offset)
{
    return quint32(quint8(bytes[offset])) << 24 | quint32(quint8(bytes[offset + 1])) << 16 |
           quint32(quint8(bytes[offset + 2])) << 8 | quint32(quint8(bytes[offset + 3]));
}

void putSeconds(QByteArray &bytes, int offset, quint32 seconds)
{
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = char(seconds >> (24 - 8 * i));
}

// A server answer of the given size: the seconds in the first half of its last 8 bytes, a
// fraction after them, and a different, decoy value where a 48-byte answer has its transmit time.
QByteArray answer(quint32 seconds, int size = 48)
{
    QByteArray bytes(size, char(0x5A));
    bytes[0] = 0x1C; // server mode
    if (size >= 48)
        putSeconds(bytes, 40, seconds + 12345);
    putSeconds(bytes, size - 8, seconds);
    putSeconds(bytes, size - 4, 0x80000000); // half a second, which the query ignores
    return bytes;
}

// Runs the event loop until done() holds or the time is up; returns done().
template <typename Done> bool runUntil(Done done, int msecs = 3000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < msecs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return done();
}

void settle(int msecs = 50)
{
    runUntil([] { return false; }, msecs);
}

class PGetNtpInfoTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { ensureApplication(); }

    void SetUp() override
    {
        ASSERT_TRUE(m_peer.bind(QHostAddress(QHostAddress::LocalHost), 0));
        m_socket = new QUdpSocket;
        m_query.setSocket(m_socket);
        QObject::connect(&m_query, &PGetNtpInfo::finished,
                         [this](bool ok) { m_results.push_back(ok); });
    }

    void TearDown() override { delete m_socket.data(); }

    // Sets the query up the way a creator does and connects the socket to the peer.
    void start(int retries, int intervalMsecs = 10000)
    {
        m_query.setState(0);
        m_query.setRetries(retries);
        m_query.timer()->setInterval(intervalMsecs);
        ASSERT_TRUE(
            QObject::connect(m_socket, SIGNAL(connected()), &m_query, SLOT(onConnectsucess())));
        ASSERT_TRUE(QObject::connect(m_socket, SIGNAL(readyRead()), &m_query,
                                     SLOT(onReadPendingDatagrams())));
        ASSERT_TRUE(
            QObject::connect(m_query.timer(), SIGNAL(timeout()), &m_query, SLOT(onTimeout())));
        m_query.timer()->start();
        connectSocket();
    }

    void connectSocket()
    {
        m_socket->connectToHost(QHostAddress::LocalHost, m_peer.localPort());
        ASSERT_TRUE(
            runUntil([this] { return m_socket->state() == QAbstractSocket::ConnectedState; }));
    }

    void invoke(const char *slot)
    {
        ASSERT_TRUE(QMetaObject::invokeMethod(&m_query, slot, Qt::DirectConnection)) << slot;
    }

    // Sends the datagrams from the peer back to back, so that they are all pending together
    // when the query next reads.
    void send(const std::vector<QByteArray> &datagrams)
    {
        for (const QByteArray &datagram : datagrams)
            ASSERT_EQ(
                m_peer.writeDatagram(datagram, QHostAddress::LocalHost, m_socket->localPort()),
                datagram.size());
        QThread::msleep(10);
    }

    // Every datagram the peer has received since the last call.
    std::vector<QByteArray> received()
    {
        settle(20);
        std::vector<QByteArray> datagrams;
        while (m_peer.hasPendingDatagrams()) {
            QByteArray datagram(int(qMax<qint64>(m_peer.pendingDatagramSize(), 0)), '\0');
            m_peer.readDatagram(datagram.data(), datagram.size());
            datagrams.push_back(datagram);
        }
        return datagrams;
    }

    bool waitForResults(std::size_t count)
    {
        return runUntil([&] { return m_results.size() >= count; });
    }

    QUdpSocket m_peer;
    QPointer<QUdpSocket> m_socket;
    PGetNtpInfo m_query;
    std::vector<bool> m_results;
};

TEST(PGetNtpInfoMetaObject, ClassSignalAndPrivateSlotsInOrder)
{
    const QMetaObject &meta = PGetNtpInfo::staticMetaObject;
    EXPECT_STREQ(meta.className(), "PGetNtpInfo");
    EXPECT_EQ(meta.superClass(), &QObject::staticMetaObject);
    ASSERT_EQ(meta.methodCount() - meta.methodOffset(), 4);
    struct Expected
    {
        const char *signature;
        QMetaMethod::MethodType type;
        QMetaMethod::Access access;
    };
    const Expected expected[] = {
        {"finished(bool)", QMetaMethod::Signal, QMetaMethod::Public},
        {"onConnectsucess()", QMetaMethod::Slot, QMetaMethod::Private},
        {"onReadPendingDatagrams()", QMetaMethod::Slot, QMetaMethod::Private},
        {"onTimeout()", QMetaMethod::Slot, QMetaMethod::Private},
    };
    for (int i = 0; i < 4; ++i) {
        const QMetaMethod method = meta.method(meta.methodOffset() + i);
        EXPECT_EQ(method.methodSignature(), expected[i].signature) << i;
        EXPECT_EQ(method.methodType(), expected[i].type) << i;
        EXPECT_EQ(method.access(), expected[i].access) << i;
    }
    EXPECT_EQ(meta.method(meta.methodOffset()).parameterNames(), QList<QByteArray>{"bOK"});
    EXPECT_EQ(meta.propertyCount(), meta.propertyOffset());
    EXPECT_EQ(meta.enumeratorCount(), meta.enumeratorOffset());
}

TEST_F(PGetNtpInfoTest, RequestIsTheVersion3ClientPacketWithUtcTransmitSeconds)
{
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    start(3);
    const qint64 after = QDateTime::currentSecsSinceEpoch();
    EXPECT_EQ(m_query.state(), PGetNtpInfo::Connected);

    const std::vector<QByteArray> requests = received();
    ASSERT_EQ(requests.size(), 1u);
    const QByteArray &request = requests[0];
    ASSERT_EQ(request.size(), 48);
    QByteArray fixed(48, '\0');
    fixed[0] = 0x1B;
    fixed[2] = 4;
    fixed[3] = char(0xFA);
    fixed[5] = 1;
    fixed[9] = 1;
    EXPECT_EQ(request.left(40).toHex(), fixed.left(40).toHex());
    EXPECT_EQ(request.mid(44).toHex(), QByteArray("00000000"));
    const quint32 transmit = secondsAt(request, 40);
    EXPECT_GE(transmit, quint32(before + 2208988800LL));
    EXPECT_LE(transmit, quint32(after + 2208988800LL));
}

struct AnswerCase
{
    const char *name;
    std::vector<std::vector<QByteArray>> batches; // each batch pending at once
    std::vector<bool> results;
    int state;
    qint64 msecs;
};

class PGetNtpInfoAnswerTest : public PGetNtpInfoTest, public testing::WithParamInterface<AnswerCase>
{
};

TEST_P(PGetNtpInfoAnswerTest, TakesTheSecondsOfTheLastDatagramRead)
{
    const AnswerCase &row = GetParam();
    start(3);
    std::size_t expectedSoFar = 0;
    for (const std::vector<QByteArray> &batch : row.batches) {
        send(batch);
        ASSERT_TRUE(waitForResults(++expectedSoFar));
    }
    settle();
    EXPECT_EQ(m_results, row.results);
    EXPECT_EQ(m_query.state(), row.state);
    if (row.state == PGetNtpInfo::Answered) {
        EXPECT_EQ(m_query.ntpMSecs(), row.msecs);
    }
    EXPECT_EQ(m_socket->isOpen(), row.state != PGetNtpInfo::Answered);
    // A short read stops the retry timer; so does an answer.
    EXPECT_FALSE(m_query.timer()->isActive());
}

const QByteArray shortDatagram("\x1c\x02\x03\x04\x05\x06\x07", 7);

INSTANTIATE_TEST_SUITE_P(
    Answers, PGetNtpInfoAnswerTest,
    testing::Values(
        AnswerCase{"Epoch1970IsZero", {{answer(epoch1970)}}, {true}, PGetNtpInfo::Answered, 0},
        AnswerCase{"Year2023",
                   {{answer(epoch1970 + 1700000000u)}},
                   {true},
                   PGetNtpInfo::Answered,
                   1700000000000LL},
        AnswerCase{"SixtyBytesUsesBytes52To55",
                   {{answer(epoch1970 + 86400u, 60)}},
                   {true},
                   PGetNtpInfo::Answered,
                   86400000LL},
        AnswerCase{"EightBytesUsesBytes0To3",
                   {{answer(epoch1970 + 60u, 8)}},
                   {true},
                   PGetNtpInfo::Answered,
                   60000LL},
        AnswerCase{"Before1970WrapsToEra1", // seconds 0: 2^32 - 2 208 988 800 s after 1970
                   {{answer(0)}},
                   {true},
                   PGetNtpInfo::Answered,
                   2085978496000LL},
        AnswerCase{"LastSecondOfEra0",
                   {{answer(0xFFFFFFFFu)}},
                   {true},
                   PGetNtpInfo::Answered,
                   2085978495000LL},
        AnswerCase{"TwoPendingOnlySecondCounts",
                   {{answer(epoch1970 + 1u), answer(epoch1970 + 2u)}},
                   {true},
                   PGetNtpInfo::Answered,
                   2000LL},
        AnswerCase{"ShortThenValidPendingTogether",
                   {{shortDatagram, answer(epoch1970 + 3u)}},
                   {true},
                   PGetNtpInfo::Answered,
                   3000LL},
        AnswerCase{"ValidThenShortPendingTogether",
                   {{answer(epoch1970 + 3u), shortDatagram}},
                   {false},
                   PGetNtpInfo::Connected,
                   0},
        AnswerCase{"EmptyThenValidPendingTogether",
                   {{QByteArray(), answer(epoch1970 + 4u)}},
                   {true},
                   PGetNtpInfo::Answered,
                   4000LL},
        AnswerCase{"EmptyAlone", {{QByteArray()}}, {false}, PGetNtpInfo::Connected, 0},
        AnswerCase{"ShortThenLaterValid",
                   {{shortDatagram}, {answer(epoch1970 + 5u)}},
                   {false, true},
                   PGetNtpInfo::Answered,
                   5000LL}),
    [](const testing::TestParamInfo<AnswerCase> &instance) {
        return std::string(instance.param.name);
    });

class PGetNtpInfoResendTest : public PGetNtpInfoTest, public testing::WithParamInterface<int>
{
};

TEST_P(PGetNtpInfoResendTest, SendsOncePlusOncePerResendThenFails)
{
    const int resends = GetParam();
    start(resends, 30);
    ASSERT_TRUE(waitForResults(1));
    settle(100);
    EXPECT_EQ(m_results, std::vector<bool>{false});
    EXPECT_EQ(m_query.state(), PGetNtpInfo::Failed);
    EXPECT_FALSE(m_socket->isOpen());
    EXPECT_EQ(received().size(), std::size_t(1 + resends));
}

INSTANTIATE_TEST_SUITE_P(Resends, PGetNtpInfoResendTest, testing::Values(0, 2));

TEST_F(PGetNtpInfoTest, TimerExpiryBeforeConnectionUsesAResendWithoutSending)
{
    m_query.setState(0);
    m_query.setRetries(1);
    connectSocket(); // connected() is not wired: the query does not know yet
    invoke("onTimeout");
    EXPECT_TRUE(received().empty());
    EXPECT_EQ(m_query.state(), 0);
    EXPECT_TRUE(m_results.empty());

    invoke("onConnectsucess");
    EXPECT_EQ(m_query.state(), PGetNtpInfo::Connected);
    EXPECT_EQ(received().size(), 1u);

    invoke("onTimeout"); // the one resend is gone
    EXPECT_EQ(m_results, std::vector<bool>{false});
    EXPECT_EQ(m_query.state(), PGetNtpInfo::Failed);
    EXPECT_TRUE(received().empty());
}

TEST_F(PGetNtpInfoTest, NothingHappensAfterAnswered)
{
    start(3, 20);
    send({answer(epoch1970 + 7u)});
    ASSERT_TRUE(waitForResults(1));
    invoke("onReadPendingDatagrams");
    invoke("onTimeout");
    settle(100);
    EXPECT_EQ(m_results, std::vector<bool>{true});
    EXPECT_EQ(m_query.state(), PGetNtpInfo::Answered);
    EXPECT_EQ(m_query.ntpMSecs(), 7000);
    EXPECT_EQ(received().size(), 1u);
}

TEST_F(PGetNtpInfoTest, NothingHappensAfterFailed)
{
    start(0, 20);
    ASSERT_TRUE(waitForResults(1));
    invoke("onReadPendingDatagrams");
    invoke("onTimeout");
    settle(100);
    EXPECT_EQ(m_results, std::vector<bool>{false});
    EXPECT_EQ(m_query.state(), PGetNtpInfo::Failed);
}

class PGetNtpInfoSocketGoneTest : public PGetNtpInfoTest,
                                  public testing::WithParamInterface<const char *>
{
};

TEST_P(PGetNtpInfoSocketGoneTest, FailsOnceWithoutTouchingTheSocket)
{
    start(3);
    delete m_socket.data();
    ASSERT_TRUE(m_socket.isNull());
    invoke(GetParam());
    EXPECT_EQ(m_results, std::vector<bool>{false});
    EXPECT_EQ(m_query.state(), PGetNtpInfo::Failed);
    for (const char *slot : {"onConnectsucess", "onReadPendingDatagrams", "onTimeout"})
        invoke(slot);
    settle();
    EXPECT_EQ(m_results, std::vector<bool>{false});
    EXPECT_EQ(m_query.state(), PGetNtpInfo::Failed);
}

INSTANTIATE_TEST_SUITE_P(Slots, PGetNtpInfoSocketGoneTest,
                         testing::Values("onConnectsucess", "onReadPendingDatagrams", "onTimeout"),
                         [](const testing::TestParamInfo<const char *> &instance) {
                             return std::string(instance.param);
                         });

// The other runs of this program set TZ to zones whose offset in 1970 is not zero (and differs
// from their offset in 1900); make sure the zone really took effect, or those runs prove nothing.
TEST(PGetNtpInfoZone, TheZoneUnderTestIsInEffect)
{
    const char *zone = std::getenv("TZ");
    if (!zone || std::string(zone) == "UTC")
        GTEST_SKIP() << "TZ is not set to a zone away from UTC";
    const QDateTime local(QDate(1970, 1, 1), QTime(0, 0), Qt::LocalTime);
    EXPECT_NE(local.offsetFromUtc(), 0) << zone;
}

} // namespace
