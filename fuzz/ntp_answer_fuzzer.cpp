// Drives the NTP query object with arbitrary datagrams from a peer on loopback, interleaved with
// reads, timer expiries, connection notices and the socket's destruction, and checks every step
// against a model of the query: the signals, the state, the time taken and the requests sent.
//
// Input: byte 0 picks the starting state and the resends; then a list of operations, each one
// byte (its value modulo 5), a datagram operation followed by its length byte (255: the rest of
// the input) and its contents. The seeds in corpus/ntp follow the query's main paths: an
// answer of 48, 60 and 8 bytes, two answers pending together, short and empty datagrams before
// an answer, resends used up, an expiry before the connection, the socket destroyed.
#include "clock/pgetntpinfo.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QUdpSocket>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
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

int countRequests(quint16 fromPort)
{
    int requests = 0;
    while (peer->hasPendingDatagrams()) {
        QByteArray datagram(int(qMax<qint64>(peer->pendingDatagramSize(), 0)), '\0');
        quint16 port = 0;
        peer->readDatagram(datagram.data(), datagram.size(), nullptr, &port);
        if (port == fromPort) {
            check(datagram.size() == 48 && quint8(datagram[0]) == 0x1B);
            ++requests;
        }
    }
    return requests;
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
        const QByteArray last = pending.empty() ? QByteArray() : pending.back();
        pending.clear();
        if (last.size() < 8) {
            results.push_back(false);
            return;
        }
        msecs = qint64(quint32(secondsBefore8(last) - 2208988800u)) * 1000;
        open = false;
        state = PGetNtpInfo::Answered;
        results.push_back(true);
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
        switch (data[i++] % OperationCount) {
        case SendDatagram: {
            if (i == size)
                break;
            const std::size_t length =
                data[i] == 255 ? size - i - 1 : qMin<std::size_t>(data[i], size - i - 1);
            const QByteArray datagram(reinterpret_cast<const char *>(data + i + 1), int(length));
            i += 1 + length;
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
        requests += countRequests(clientPort);
        check(requests == model.requests);
    }
    delete guard.data();
    // The socket leaves deferred deletions behind; nothing else runs the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
