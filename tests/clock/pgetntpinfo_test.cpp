// The NTP query object against a scripted UDP peer on loopback. The slots are private: the tests
// reach them through the real signals or by name through the meta-object, as a creator does.
#include "clock/pgetntpinfo.h"

#include "support/recordingcalls.h"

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
#include <ostream>
#include <string>
#include <vector>

namespace {

// Drives the query with a real socket talking to a peer socket in the same thread. The fixture
// wires the socket and timer signals to the query's slots, connecting makes the query send its
// request, and the peer's scripted datagrams lead to finished signals gathered in m_results.
// Nothing is delivered unless runUntil or settle runs the event loop, which is how several
// datagrams can be made to wait together. Datagram builders put the echo marker in the originate
// field, and send() replaces it with the transmit timestamp of the latest request, so a request
// must have gone out first.
constexpr quint32 epoch1970 = 0x83AA7E80; // 2 208 988 800 s after 1900-01-01 00:00 UTC

void ensureApplication()
{
    static int argc = 1;
    static char name[] = "clock_pgetntpinfo_test";
    static char *argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
}

// Reads 4 bytes, most significant first. The cast to quint8 comes before the widening because char
// may be signed: 0x83 would otherwise become 0xFFFFFF83 and spoil the upper bytes.
quint32 secondsAt(const QByteArray &bytes, int offset)
{
    return quint32(quint8(bytes[offset])) << 24 | quint32(quint8(bytes[offset + 1])) << 16 |
           quint32(quint8(bytes[offset + 2])) << 8 | quint32(quint8(bytes[offset + 3]));
}

void putSeconds(QByteArray &bytes, int offset, quint32 seconds)
{
    // The shifts run 24, 16, 8, 0, and the cast keeps the low 8 bits, so 0x83AA7E80 is stored as
    // 83 AA 7E 80.
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = char(seconds >> (24 - 8 * i));
}

// Where a datagram holds these 8 bytes as its originate timestamp, the peer sends the transmit
// timestamp of the request last received in their place, as a server does.
const QByteArray echo(8, char(0xEE));

// A server answer of the given size: stratum 2, the request's transmit timestamp echoed, the
// seconds in the first half of its last 8 bytes, a fraction after them, and a different, decoy
// value where a 48-byte answer has its transmit time.
QByteArray answer(quint32 seconds, int size = 48)
{
    // The size must be at least 8, as the last 8 bytes are written whatever it is. Below 48 the
    // originate field is not filled in.
    QByteArray bytes(size, char(0x5A));
    bytes[0] = 0x1C; // leap indicator 0, version 3, server mode
    if (size >= 48) {
        bytes[1] = 2;
        bytes.replace(24, 8, echo);
        // At 48 bytes the real seconds go to the same offset 40 just below and replace the decoy.
        // At 60 they go to offset 52 and the decoy stays at 40, so a query reading the fixed
        // offset would give a wrong time.
        putSeconds(bytes, 40, seconds + 12345);
    }
    putSeconds(bytes, size - 8, seconds);
    putSeconds(bytes, size - 4, 0x80000000); // half a second, which the query ignores
    return bytes;
}

// An answer with byte index changed to value.
QByteArray answerWith(int index, char value, quint32 seconds = epoch1970 + 9u)
{
    QByteArray bytes = answer(seconds);
    bytes[index] = value;
    return bytes;
}

// A kiss-o'-death as a server sends it to the request: not synchronised, stratum 0, "RATE".
QByteArray kissOfDeath()
{
    // The transmit timestamp stays zero and the leap indicator is 3. Either would get an ordinary
    // answer refused, yet the tests expect this one to be taken as a kiss because its stratum is 0
    // and its originate timestamp matches.
    QByteArray bytes(48, '\0');
    bytes[0] = char(0xDC);
    bytes.replace(12, 4, "RATE");
    bytes.replace(24, 8, echo);
    return bytes;
}

// Runs the event loop until done() holds or the time is up; returns done().
template <typename Done> bool runUntil(Done done, int msecs = 3000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < msecs) {
        // Both the query's slots and the timer run inside this call, on the test's own thread.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return done();
}

// Always uses up the whole time, since its condition never holds. Tests call it to give an
// unwanted extra signal or resend the chance to show up.
void settle(int msecs = 50)
{
    runUntil([] { return false; }, msecs);
}

// Owns the peer, the client socket and the query, and records what finished reported and which
// requests reached the peer. The socket is held through a QPointer, which turns null when a test
// deletes it.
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

    // A test may already have deleted the socket; the pointer is then null and this does nothing.
    void TearDown() override { delete m_socket.data(); }

    // Sets the query up the way a creator does and connects the socket to the peer.
    void start(int retries, int intervalMsecs = 10000)
    {
        // State 0 is the state before the query has learnt of the connection.
        m_query.setState(0);
        m_query.setRetries(retries);
        m_query.timer()->setInterval(intervalMsecs);
        // The slots are private, so they are connected by name. Names are looked up at run time,
        // and a wrong one makes connect return false, hence the assertions.
        ASSERT_TRUE(
            QObject::connect(m_socket, SIGNAL(connected()), &m_query, SLOT(onConnectsucess())));
        ASSERT_TRUE(QObject::connect(m_socket, SIGNAL(readyRead()), &m_query,
                                     SLOT(onReadPendingDatagrams())));
        ASSERT_TRUE(
            QObject::connect(m_query.timer(), SIGNAL(timeout()), &m_query, SLOT(onTimeout())));
        // The default interval of 10 s is longer than the waits in these tests, so the timer fires
        // only where a test asks for a short one.
        m_query.timer()->start();
        // Connecting comes last, when the connected signal already has its receiver; the query
        // sends its first request from there.
        connectSocket();
    }

    void connectSocket()
    {
        m_socket->connectToHost(QHostAddress::LocalHost, m_peer.localPort());
        ASSERT_TRUE(
            runUntil([this] { return m_socket->state() == QAbstractSocket::ConnectedState; }));
    }

    // Calls a private slot through the meta-object. The direct connection runs it before
    // returning, so its effects can be checked on the next line without the event loop.
    void invoke(const char *slot)
    {
        ASSERT_TRUE(QMetaObject::invokeMethod(&m_query, slot, Qt::DirectConnection)) << slot;
    }

    // Sends the datagrams from the peer back to back, so that they are all pending together
    // when the query next reads; an echo originate becomes the last request's transmit time.
    void send(std::vector<QByteArray> datagrams)
    {
        // Picks up requests still waiting at the peer, so that the last one in the list is the one
        // the query now expects an answer to.
        collectRequests();
        for (QByteArray &datagram : datagrams) {
            // The originate field ends at byte 32, so shorter datagrams are left alone. One whose
            // originate was set to something else on purpose no longer equals the marker and goes
            // out unchanged.
            if (datagram.size() >= 32 && datagram.mid(24, 8) == echo && !m_requests.empty())
                datagram.replace(24, 8, m_requests.back().mid(40, 8));
            ASSERT_EQ(
                m_peer.writeDatagram(datagram, QHostAddress::LocalHost, m_socket->localPort()),
                datagram.size());
        }
        // Sleeps without running the event loop: the datagrams reach the socket's queue, but the
        // query cannot read the first before the last has arrived.
        QThread::msleep(10);
    }

    // Empties the peer's queue into m_requests. Both send() and received() go through this list,
    // so a request that send() picked up is still returned by received().
    void collectRequests()
    {
        while (m_peer.hasPendingDatagrams()) {
            QByteArray datagram(int(qMax<qint64>(m_peer.pendingDatagramSize(), 0)), '\0');
            m_peer.readDatagram(datagram.data(), datagram.size());
            m_requests.push_back(datagram);
        }
    }

    // Every datagram the peer has received since the last call.
    std::vector<QByteArray> received()
    {
        settle(20);
        collectRequests();
        // With 3 requests recorded and 1 already reported, this returns the last two.
        std::vector<QByteArray> datagrams(m_requests.begin() + long(m_reported), m_requests.end());
        m_reported = m_requests.size();
        return datagrams;
    }

    // Waits for at least the given number of results, so a surplus signal does not cause a
    // time-out here; the comparison of m_results afterwards catches it.
    bool waitForResults(std::size_t count)
    {
        return runUntil([&] { return m_results.size() >= count; });
    }

    QUdpSocket m_peer;
    QPointer<QUdpSocket> m_socket;
    PGetNtpInfo m_query;
    std::vector<bool> m_results;
    std::vector<QByteArray> m_requests; // every request the peer received
    std::size_t m_reported = 0;         // how many of them received() returned
};

// Other code finds these methods by name or index, so their order, spelling and access are part of
// the contract, down to the name of the signal's parameter.
TEST(PGetNtpInfoMetaObject, ClassSignalAndPrivateSlotsInOrder)
{
    const QMetaObject &meta = PGetNtpInfo::staticMetaObject;
    EXPECT_STREQ(meta.className(), "PGetNtpInfo");
    EXPECT_EQ(meta.superClass(), &QObject::staticMetaObject);
    // The offset counts the methods inherited from QObject, so the difference is what the class
    // adds itself.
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
    // A count equal to the offset means that the class adds no property of its own; the same goes
    // for enumerators below.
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
    // In the NTP header byte 2 is the poll exponent (4, or 16 s) and byte 3 the precision (0xFA is
    // -6, or 1/64 s). Root delay and root dispersion are 16.16 fixed-point numbers at bytes 4 and
    // 8, so a 1 in bytes 5 and 9 makes each one second.
    QByteArray fixed(48, '\0');
    fixed[0] = 0x1B;
    fixed[2] = 4;
    fixed[3] = char(0xFA);
    fixed[5] = 1;
    fixed[9] = 1;
    EXPECT_EQ(request.left(40).toHex(), fixed.left(40).toHex());
    // The fraction of the transmit timestamp is zero: the request carries whole seconds.
    EXPECT_EQ(request.mid(44).toHex(), QByteArray("00000000"));
    const quint32 transmit = secondsAt(request, 40);
    // The readings around start() bracket the moment of sending. As an example, 1,700,000,000 s
    // since 1970 becomes 3,908,988,800 s since 1900. A local time sent by mistake would miss the
    // range by the zone offset.
    EXPECT_GE(transmit, quint32(before + 2208988800LL));
    EXPECT_LE(transmit, quint32(after + 2208988800LL));
}

// A row lists batches of datagrams and one expected result for each batch. msecs is compared only
// when the final state is Answered.
struct AnswerCase
{
    const char *name;
    std::vector<std::vector<QByteArray>> batches; // each batch pending at once
    std::vector<bool> results;
    int state;
    qint64 msecs;
};

void PrintTo(const AnswerCase &row, std::ostream *out)
{
    *out << row.name;
}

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
        // A batch must bring its result before the next is sent, otherwise the two could be read
        // as one.
        ASSERT_TRUE(waitForResults(++expectedSoFar));
    }
    // Leaves time for a second signal, which would make the list longer than the row expects.
    settle();
    EXPECT_EQ(m_results, row.results);
    EXPECT_EQ(m_query.state(), row.state);
    if (row.state == PGetNtpInfo::Answered) {
        EXPECT_EQ(m_query.ntpMSecs(), row.msecs);
    }
    // The socket stays open after a short datagram, as the query may still be answered. An answer
    // or a kiss-o'-death closes it.
    EXPECT_EQ(m_socket->isOpen(), row.state == PGetNtpInfo::Connected);
    // A short read stops the retry timer; so do an answer and a kiss-o'-death.
    EXPECT_FALSE(m_query.timer()->isActive());
}

// Seven bytes, one short of a timestamp. These rows expect finished(false) with the query still
// Connected, whereas the datagram of 8 bytes among the refused rows brings no signal at all.
const QByteArray shortDatagram("\x1c\x02\x03\x04\x05\x06\x07", 7);

// Seconds since 1900 become seconds since 1970 by a 32-bit subtraction that wraps: 0 gives
// 2,085,978,496 and 0xFFFFFFFF gives one less. Where several datagrams wait together, one signal
// comes for all and the last that was not refused decides it: valid then short is false, valid
// then refused is true, and a valid answer after a kiss-o'-death still wins.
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
        AnswerCase{"ValidThenRefusedPendingTogether",
                   {{answer(epoch1970 + 6u), answerWith(0, 0x1B)}},
                   {true},
                   PGetNtpInfo::Answered,
                   6000LL},
        AnswerCase{"RefusedThenShortPendingTogether",
                   {{answerWith(0, 0x1B), shortDatagram}},
                   {false},
                   PGetNtpInfo::Connected,
                   0},
        AnswerCase{"KissOfDeathEndsTheQuery", {{kissOfDeath()}}, {false}, PGetNtpInfo::Failed, 0},
        AnswerCase{"ValidThenKissOfDeathPendingTogether",
                   {{answer(epoch1970 + 6u), kissOfDeath()}},
                   {false},
                   PGetNtpInfo::Failed,
                   0},
        AnswerCase{"KissOfDeathThenValidPendingTogether",
                   {{kissOfDeath(), answer(epoch1970 + 6u)}},
                   {true},
                   PGetNtpInfo::Answered,
                   6000LL},
        AnswerCase{"ShortThenLaterValid",
                   {{shortDatagram}, {answer(epoch1970 + 5u)}},
                   {false, true},
                   PGetNtpInfo::Answered,
                   5000LL}),
    [](const testing::TestParamInfo<AnswerCase> &instance) {
        return std::string(instance.param.name);
    });

// A datagram to be dropped, with the exact reason that refusal() must give for it.
struct RefusedCase
{
    const char *name;
    QByteArray datagram;
    const char *refusal;
};

void PrintTo(const RefusedCase &row, std::ostream *out)
{
    *out << row.name;
}

class PGetNtpInfoRefusedTest : public PGetNtpInfoTest,
                               public testing::WithParamInterface<RefusedCase>
{
};

// A datagram that is not the server's answer to the request is dropped as if it had not come:
// no signal, the state, socket and timer as they were, and the real answer still completes.
TEST_P(PGetNtpInfoRefusedTest, DropsWhatIsNotAnAnswerAndGoesOn)
{
    const RefusedCase &row = GetParam();
    start(3);
    send({row.datagram});
    // No signal is expected, so there is nothing to wait for but time.
    settle();
    EXPECT_TRUE(m_results.empty());
    EXPECT_EQ(m_query.state(), PGetNtpInfo::Connected);
    EXPECT_TRUE(m_socket->isOpen());
    EXPECT_TRUE(m_query.timer()->isActive());
    EXPECT_EQ(m_query.refusal(), QString::fromLatin1(row.refusal));
    EXPECT_TRUE(m_query.kissCode().isEmpty());

    // The request is still the first one, so its transmit timestamp is still what the query
    // accepts.
    send({answer(epoch1970 + 8u)});
    ASSERT_TRUE(waitForResults(1));
    EXPECT_EQ(m_results, std::vector<bool>{true});
    EXPECT_EQ(m_query.state(), PGetNtpInfo::Answered);
    EXPECT_EQ(m_query.ntpMSecs(), 8000);
}

// Works on its own copy. The new value differs from the echo marker, so send() does not put the
// right timestamp back.
QByteArray originate(QByteArray bytes, const QByteArray &value)
{
    return bytes.replace(24, 8, value);
}

const char originateRefusal[] = "its originate timestamp is not the transmit timestamp of the "
                                "request";

// The first byte holds leap indicator, version and mode in 2, 3 and 3 bits: 0x2C is 00 101 100,
// version 5, and 0xDC has leap indicator 3 but here stratum 2, so it is no kiss. The forged kiss
// is refused for its originate timestamp, so a stranger's packet cannot end the query.
// TransmitZero clears all 8 bytes, because seconds of zero with a fraction are a valid time in the
// rows above.
INSTANTIATE_TEST_SUITE_P(
    Refused, PGetNtpInfoRefusedTest,
    testing::Values(
        RefusedCase{"EightBytes", answer(epoch1970 + 60u, 8),
                    "it has 8 bytes, fewer than the 48 of the header"},
        RefusedCase{"FortySevenBytes", answer(epoch1970 + 60u).left(47),
                    "it has 47 bytes, fewer than the 48 of the header"},
        RefusedCase{"ClientMode", answerWith(0, 0x1B), "mode 3, not 4 (server) or 5 (broadcast)"},
        RefusedCase{"Version5", answerWith(0, 0x2C), "version 5, not 1 to 4"},
        RefusedCase{"OriginateZero", originate(answer(epoch1970 + 60u), QByteArray(8, '\0')),
                    originateRefusal},
        RefusedCase{"KissOfDeathForged", originate(kissOfDeath(), QByteArray(8, '\x01')),
                    originateRefusal},
        RefusedCase{"Stratum16", answerWith(1, 16), "stratum 16, not 1 to 15"},
        RefusedCase{"LeapIndicator3", answerWith(0, char(0xDC)),
                    "leap indicator 3 (the server's clock is not synchronised)"},
        RefusedCase{"TransmitZero", answer(0).replace(40, 8, QByteArray(8, '\0')),
                    "its transmit timestamp is zero"}),
    [](const testing::TestParamInfo<RefusedCase> &instance) {
        return std::string(instance.param.name);
    });

TEST_F(PGetNtpInfoTest, RefusedDatagramsLeaveTheResendsRunning)
{
    // Two resends 40 ms apart: the request goes out at the start and at the first two expiries,
    // and the third expiry fails the query, hence 3 requests.
    start(2, 40);
    send({answerWith(0, 0x1B), originate(answer(epoch1970), QByteArray(8, '\x02'))});
    ASSERT_TRUE(waitForResults(1));
    settle(100);
    EXPECT_EQ(m_results, std::vector<bool>{false});
    EXPECT_EQ(m_query.state(), PGetNtpInfo::Failed);
    EXPECT_EQ(received().size(), 3u);
    // Both datagrams were refused, and the reason kept is that of the later one.
    EXPECT_EQ(m_query.refusal(), QString::fromLatin1(originateRefusal));
}

TEST_F(PGetNtpInfoTest, KissOfDeathEndsTheQueryAtOnceAndNamesItsCode)
{
    testsupport::RecordingCalls calls;
    // Installed before the query starts, so the debug text it writes at the end goes to the
    // recorder.
    platform::ScopedCalls scoped(calls);
    start(3, 40);
    send({kissOfDeath()});
    ASSERT_TRUE(waitForResults(1));
    // Longer than the three intervals of 40 ms that the resends would have needed, so a timer left
    // running would be noticed.
    settle(150);
    EXPECT_EQ(m_results, std::vector<bool>{false});
    EXPECT_EQ(m_query.state(), PGetNtpInfo::Failed);
    EXPECT_EQ(m_query.kissCode(), "RATE");
    EXPECT_FALSE(m_socket->isOpen());
    EXPECT_EQ(received().size(), 1u) << "resent after the kiss-o'-death";
    ASSERT_EQ(calls.debugTexts.size(), 1u);
    EXPECT_EQ(calls.debugTexts[0], u"NTP query ended: the server sent a kiss-o'-death, code RATE");
}

class PGetNtpInfoResendTest : public PGetNtpInfoTest, public testing::WithParamInterface<int>
{
};

// The last expiry sends nothing and only reports the failure: with 2 resends there are three
// expiries and 3 requests, with 0 one expiry and 1 request.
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
    // The expiry uses up the single resend although no request can go out yet, so a connection
    // that is slow to come does not extend the total time.
    invoke("onTimeout");
    EXPECT_TRUE(received().empty());
    EXPECT_EQ(m_query.state(), 0);
    EXPECT_TRUE(m_results.empty());

    // The first request is not counted as a resend and is sent even though none are left.
    invoke("onConnectsucess");
    EXPECT_EQ(m_query.state(), PGetNtpInfo::Connected);
    EXPECT_EQ(received().size(), 1u);

    invoke("onTimeout"); // the one resend is gone
    EXPECT_EQ(m_results, std::vector<bool>{false});
    EXPECT_EQ(m_query.state(), PGetNtpInfo::Failed);
    EXPECT_TRUE(received().empty());
}

// After an answer, late signals must change nothing. The slots are called directly as well,
// because a closed socket and a stopped timer would not call them.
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

// The same for a query that ran out of resends: no second finished(false) and no change of state.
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

// The socket is deleted while the query is in use, and the row names the slot that notices it
// first. That call must report the failure once.
TEST_P(PGetNtpInfoSocketGoneTest, FailsOnceWithoutTouchingTheSocket)
{
    start(3);
    delete m_socket.data();
    ASSERT_TRUE(m_socket.isNull());
    invoke(GetParam());
    EXPECT_EQ(m_results, std::vector<bool>{false});
    EXPECT_EQ(m_query.state(), PGetNtpInfo::Failed);
    // With the failure reported, every slot is tried again, and none may emit a second signal or
    // use the deleted socket.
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
    // The C library treats a zone name it does not know as UTC, so a missing zone shows up here as
    // an offset of 0.
    EXPECT_NE(local.offsetFromUtc(), 0) << zone;
}

} // namespace
