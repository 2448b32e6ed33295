// Drives the NTP query object with arbitrary datagrams from a peer on loopback, interleaved with
// reads, timer expiries, connection notices and the socket's destruction, and checks every step
// against a model of the query: the signals, the state, the time taken and the requests sent.
//
// Input: byte 0 picks the starting state and the resends; then a list of operations, each one
// byte (its value modulo 5), a datagram operation followed by its length byte (255: the rest of
// the input) and its contents. A datagram operation byte of 5 (rather than 0) puts the transmit
// timestamp of the last request into the datagram's originate timestamp, as a server does. The
// seeds in corpus/ntp follow the query's main paths: an answer of 48 and 60 bytes, one of 8
// bytes (refused), two answers pending together, short and empty datagrams before an answer,
// a client's packet before an answer, a kiss-o'-death, resends used up, an expiry before the
// connection, the socket destroyed.
#include "clock/pgetntpinfo.h"
#include "platform/calls.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QUdpSocket>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

enum Operation
{
    SendDatagram,
    ReadPending,
    TimerExpiry,
    SocketConnected,
    DestroySocket,
    OperationCount
};

// More datagrams than this could overflow the socket's receive buffer before a read.
constexpr std::size_t maxPending = 32;

QUdpSocket *peer;

// The debug output of a kiss-o'-death goes nowhere.
class QuietCalls : public platform::Calls
{
public:
    void writeDebugOutput(const std::u16string &) override {}
};

void discardMessages(QtMsgType, const QMessageLogContext &, const QString &) {}

void check(bool condition)
{
    if (!condition)
        std::abort();
}

quint32 secondsBefore8(const QByteArray &datagram)
{
    const auto *at = reinterpret_cast<const quint8 *>(datagram.constData()) + datagram.size() - 8;
    return quint32(at[0]) << 24 | quint32(at[1]) << 16 | quint32(at[2]) << 8 | quint32(at[3]);
}

// Counts the requests the peer received from the port, keeping the last one's transmit timestamp.
int countRequests(quint16 fromPort, QByteArray &lastTransmit)
{
    int requests = 0;
    while (peer->hasPendingDatagrams()) {
        QByteArray datagram(int(qMax<qint64>(peer->pendingDatagramSize(), 0)), '\0');
        quint16 port = 0;
        peer->readDatagram(datagram.data(), datagram.size(), nullptr, &port);
        if (port == fromPort) {
            check(datagram.size() == 48 && quint8(datagram[0]) == 0x1B);
            lastTransmit = datagram.mid(40, 8);
            ++requests;
        }
    }
    return requests;
}

enum class Verdict
{
    Short,
    Refused,
    Kiss,
    Usable
};

// What a client makes of a datagram, given the transmit timestamp it last sent.
Verdict verdictOn(const QByteArray &d, const QByteArray &sent)
{
    if (d.size() < 8)
        return Verdict::Short;
    if (d.size() < 48 || sent.size() != 8)
        return Verdict::Refused;
    const auto first = quint8(d[0]);
    const int mode = first & 7, version = first >> 3 & 7, leap = first >> 6;
    const auto stratum = quint8(d[1]);
    if ((mode != 4 && mode != 5) || version < 1 || version > 4 || d.mid(24, 8) != sent)
        return Verdict::Refused;
    if (stratum == 0)
        return Verdict::Kiss;
    if (stratum > 15 || leap == 3 || d.mid(40, 8) == QByteArray(8, '\0'))
        return Verdict::Refused;
    return Verdict::Usable;
}

// What the query should do, step by step.
struct Model
{
    Model(int startState, int resends) : state(startState), retries(resends) {}

    int state;
    int retries;
    bool alive = true;
    bool open = true;
    int requests = 0;
    std::vector<bool> results;
    std::vector<QByteArray> pending;
    QByteArray sentTransmit;
    qint64 msecs = 0;

    bool ended() const { return state == PGetNtpInfo::Answered || state == PGetNtpInfo::Failed; }

    void fail()
    {
        state = PGetNtpInfo::Failed;
        results.push_back(false);
    }

    void read()
    {
        if (ended())
            return;
        if (!alive)
            return fail();
        // Nothing pending reads as one empty datagram; refused datagrams count for nothing.
        if (pending.empty())
            pending.emplace_back();
        QByteArray last;
        Verdict verdict = Verdict::Refused;
        for (const QByteArray &datagram : pending) {
            const Verdict each = verdictOn(datagram, sentTransmit);
            if (each != Verdict::Refused) {
                last = datagram;
                verdict = each;
            }
        }
        pending.clear();
        switch (verdict) {
        case Verdict::Refused:
            return;
        case Verdict::Short:
            results.push_back(false);
            return;
        case Verdict::Kiss:
            open = false;
            return fail();
        case Verdict::Usable:
            msecs = qint64(quint32(secondsBefore8(last) - 2208988800u)) * 1000;
            open = false;
            state = PGetNtpInfo::Answered;
            results.push_back(true);
            return;
        }
    }

    void timeout()
    {
        if (ended())
            return;
        if (!alive)
            return fail();
        if (retries > 0) {
            --retries;
            requests += state == PGetNtpInfo::Connected && open;
            return;
        }
        open = false;
        pending.clear();
        fail();
    }

    void connected()
    {
        if (!alive) {
            if (!ended())
                fail();
            return;
        }
        state = PGetNtpInfo::Connected;
        requests += open;
    }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    static int argc = 1;
    static char name[] = "fuzz_ntp_answer";
    static char *argv[] = {name, nullptr};
    new QCoreApplication(argc, argv);
    // Writes on the closed socket after a final state warn; the model expects them.
    qInstallMessageHandler(discardMessages);
    static QuietCalls quiet;
    static platform::ScopedCalls scoped(quiet);
    peer = new QUdpSocket;
    check(peer->bind(QHostAddress(QHostAddress::LocalHost), 0));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    Model model(data[0] & 1, data[0] >> 1 & 7);

    auto *socket = new QUdpSocket;
    QPointer<QUdpSocket> guard(socket);
    PGetNtpInfo query;
    query.setSocket(socket);
    query.setState(model.state);
    query.setRetries(model.retries);
    query.timer()->setInterval(3600 * 1000); // expiries come from the input only
    std::vector<bool> results;
    QObject::connect(&query, &PGetNtpInfo::finished, [&](bool ok) { results.push_back(ok); });
    socket->connectToHost(QHostAddress::LocalHost, peer->localPort());
    check(socket->state() == QAbstractSocket::ConnectedState);
    const quint16 clientPort = socket->localPort();
    int requests = 0;

    for (std::size_t i = 1; i < size;) {
        const std::uint8_t operation = data[i++];
        switch (operation % OperationCount) {
        case SendDatagram: {
            if (i == size)
                break;
            const std::size_t length =
                data[i] == 255 ? size - i - 1 : qMin<std::size_t>(data[i], size - i - 1);
            QByteArray datagram(reinterpret_cast<const char *>(data + i + 1), int(length));
            i += 1 + length;
            if ((operation / OperationCount & 1) && datagram.size() >= 32 &&
                model.sentTransmit.size() == 8)
                datagram.replace(24, 8, model.sentTransmit);
            if (model.alive && model.open && model.pending.size() < maxPending) {
                check(peer->writeDatagram(datagram, QHostAddress::LocalHost, clientPort) ==
                      datagram.size());
                model.pending.push_back(datagram);
            }
            break;
        }
        case ReadPending:
            model.read();
            check(
                QMetaObject::invokeMethod(&query, "onReadPendingDatagrams", Qt::DirectConnection));
            break;
        case TimerExpiry:
            model.timeout();
            check(QMetaObject::invokeMethod(&query, "onTimeout", Qt::DirectConnection));
            break;
        case SocketConnected:
            model.connected();
            check(QMetaObject::invokeMethod(&query, "onConnectsucess", Qt::DirectConnection));
            break;
        case DestroySocket:
            delete guard.data();
            model.alive = false;
            model.pending.clear();
            break;
        }
        check(query.state() == model.state);
        check(results == model.results);
        if (model.state == PGetNtpInfo::Answered)
            check(query.ntpMSecs() == model.msecs);
        if (guard)
            check(guard->isOpen() == model.open);
        // Collected as they come, so that the peer's receive buffer never fills.
        requests += countRequests(clientPort, model.sentTransmit);
        check(requests == model.requests);
    }
    delete guard.data();
    // The socket leaves deferred deletions behind; nothing else runs the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
