// The NTP query in process (PGetNtpInfo over a QUdpSocket in an event loop, as the tool's ntp
// command runs it) against a server on the loopback interface, beside the floor: a bare UDP round
// trip of the same 48 bytes to the same server (send and a blocking receive on a connected
// socket). Between them, to show where the time goes: the same round trip through a connected
// QUdpSocket without an event loop (write and waitForReadyRead), the same with the QUdpSocket
// made and connected for each query, and the query with its socket, timer and loop made
// beforehand. The server is a thread of this program answering every request
// as a server does (mode 4, the request's transmit time as the origin, the time now).
// The kinds take turns call by call; each row shows the median and the minimum.
//
//   ntpquery_bench [QUERIES]    QUERIES of each kind (default 2000)
#include "benchtiming.h"

#include "clock/pgetntpinfo.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QHostAddress>
#include <QTimer>
#include <QUdpSocket>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr std::size_t kPacket = 48;
constexpr std::uint32_t kNtpEpochOffset = 2208988800u;

void putBigEndian32(unsigned char *at, std::uint32_t value)
{
    at[0] = static_cast<unsigned char>(value >> 24);
    at[1] = static_cast<unsigned char>(value >> 16);
    at[2] = static_cast<unsigned char>(value >> 8);
    at[3] = static_cast<unsigned char>(value);
}

// The time now as an NTP timestamp at at.
void putNow(unsigned char *at)
{
    timespec now = {};
    clock_gettime(CLOCK_REALTIME, &now);
    putBigEndian32(at, std::uint32_t(now.tv_sec) + kNtpEpochOffset);
    putBigEndian32(at + 4, std::uint32_t((std::uint64_t(now.tv_nsec) << 32) / 1000000000u));
}

// A server on 127.0.0.1 answering every 48-byte request until it is destroyed.
class LoopbackServer
{
public:
    LoopbackServer()
    {
        m_socket = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_socket < 0 || bind(m_socket, reinterpret_cast<sockaddr *>(&address), length) != 0 ||
            getsockname(m_socket, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~LoopbackServer()
    {
        m_stop = true;
        if (m_thread.joinable()) {
            // One datagram wakes the server's receive.
            const int waker = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
            sockaddr_in address = this->address();
            sendto(waker, "", 0, 0, reinterpret_cast<sockaddr *>(&address), sizeof address);
            close(waker);
            m_thread.join();
        }
        if (m_socket >= 0)
            close(m_socket);
    }
    LoopbackServer(const LoopbackServer &) = delete;
    LoopbackServer &operator=(const LoopbackServer &) = delete;

    quint16 port() const { return m_port; }
    sockaddr_in address() const
    {
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(m_port);
        return address;
    }

private:
    void serve()
    {
        unsigned char packet[kPacket];
        while (!m_stop) {
            sockaddr_in from = {};
            socklen_t length = sizeof from;
            const ssize_t size = recvfrom(m_socket, packet, sizeof packet, 0,
                                          reinterpret_cast<sockaddr *>(&from), &length);
            if (size != ssize_t(kPacket))
                continue;
            unsigned char answer[kPacket] = {};
            answer[0] = 0x1C; // version 3, server
            answer[1] = 2;    // stratum
            answer[2] = packet[2];
            answer[3] = static_cast<unsigned char>(-20);
            putBigEndian32(answer + 4, 0x00000010);
            putBigEndian32(answer + 8, 0x00000010);
            std::memcpy(answer + 12, "LOCL", 4);
            putNow(answer + 16);
            std::memcpy(answer + 24, packet + 40, 8); // origin: the request's transmit time
            putNow(answer + 32);
            putNow(answer + 40);
            sendto(m_socket, answer, sizeof answer, 0, reinterpret_cast<sockaddr *>(&from), length);
        }
    }

    int m_socket = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// One query as the tool's ntp command makes it, on objects made beforehand or in the call.
class Query
{
public:
    explicit Query(quint16 port) : m_port(port)
    {
        m_query.setSocket(&m_socket);
        m_query.setState(0);
        m_query.setRetries(3);
        m_query.timer()->setSingleShot(true);
        m_query.timer()->setInterval(1000);
        QObject::connect(&m_query, &PGetNtpInfo::finished, &m_loop, [this](bool ok) {
            m_done = true;
            m_answered = ok;
            m_loop.quit();
        });
        m_wired =
            QObject::connect(&m_socket, SIGNAL(connected()), &m_query, SLOT(onConnectsucess())) &&
            QObject::connect(&m_socket, SIGNAL(readyRead()), &m_query,
                             SLOT(onReadPendingDatagrams())) &&
            QObject::connect(m_query.timer(), SIGNAL(timeout()), &m_query, SLOT(onTimeout()));
    }

    // True when the server's answer came.
    bool run()
    {
        if (!m_wired)
            return false;
        m_query.timer()->start();
        m_socket.connectToHost(QHostAddress(QHostAddress::LocalHost), m_port);
        if (!m_done)
            m_loop.exec();
        return m_answered;
    }

private:
    quint16 m_port;
    QUdpSocket m_socket;
    PGetNtpInfo m_query;
    QEventLoop m_loop;
    bool m_wired = false;
    bool m_done = false;
    bool m_answered = false;
};

struct Kind
{
    const char *name;
    std::function<bool()> run;
};

} // namespace

int main(int argc, char **argv)
{
    const int queries = argc > 1 ? std::atoi(argv[1]) : 2000;
    if (queries <= 0) {
        std::fprintf(stderr, "usage: ntpquery_bench [QUERIES]\n");
        return 2;
    }
    QCoreApplication application(argc, argv);
    const LoopbackServer server;
    if (server.port() == 0) {
        std::fprintf(stderr, "ntpquery_bench: cannot start the loopback server\n");
        return 1;
    }

    // The floor's socket, connected once.
    const int bare = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = server.address();
    if (bare < 0 ||
        connect(bare, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        std::fprintf(stderr, "ntpquery_bench: cannot connect the bare socket\n");
        return 1;
    }
    QUdpSocket qtSocket;
    qtSocket.connectToHost(QHostAddress(QHostAddress::LocalHost), server.port());
    if (!qtSocket.waitForConnected(1000)) {
        std::fprintf(stderr, "ntpquery_bench: cannot connect the QUdpSocket\n");
        return 1;
    }

    unsigned char request[kPacket] = {0x1B};
    std::unique_ptr<Query> prepared;
    std::vector<Kind> kinds;
    kinds.push_back({"bare UDP round trip", [&] {
                         unsigned char answer[kPacket];
                         putNow(request + 40);
                         return send(bare, request, sizeof request, 0) == ssize_t(kPacket) &&
                                recv(bare, answer, sizeof answer, 0) == ssize_t(kPacket);
                     }});
    kinds.push_back({"QUdpSocket, no event loop", [&] {
                         char answer[kPacket];
                         putNow(request + 40);
                         return qtSocket.write(reinterpret_cast<const char *>(request), kPacket) ==
                                    qint64(kPacket) &&
                                qtSocket.waitForReadyRead(1000) &&
                                qtSocket.read(answer, kPacket) == qint64(kPacket);
                     }});
    kinds.push_back({"the same, socket made anew", [&] {
                         QUdpSocket fresh;
                         fresh.connectToHost(QHostAddress(QHostAddress::LocalHost), server.port());
                         char answer[kPacket];
                         putNow(request + 40);
                         return fresh.waitForConnected(1000) &&
                                fresh.write(reinterpret_cast<const char *>(request), kPacket) ==
                                    qint64(kPacket) &&
                                fresh.waitForReadyRead(1000) &&
                                fresh.read(answer, kPacket) == qint64(kPacket);
                     }});
    kinds.push_back({"query, objects made before", [&] { return prepared->run(); }});
    kinds.push_back({"NTP query (PGetNtpInfo)", [&] { return Query(server.port()).run(); }});

    std::vector<bench::Samples> samples(kinds.size());
    const int warmUp = 50;
    for (int round = 0; round < warmUp + queries; ++round) {
        for (std::size_t i = 0; i < kinds.size(); ++i) {
            if (i == 3)
                prepared = std::make_unique<Query>(server.port());
            const std::int64_t start = bench::nowNanoseconds();
            const bool answered = kinds[i].run();
            const std::int64_t end = bench::nowNanoseconds();
            if (!answered) {
                std::fprintf(stderr, "ntpquery_bench: %s got no answer\n", kinds[i].name);
                return 1;
            }
            if (round >= warmUp)
                samples[i].add(double(end - start));
        }
    }
    close(bare);

    std::printf("NTP query against a server on the loopback interface, %d queries of each kind: "
                "median and minimum\nin microseconds, then both against the bare round trip's\n\n",
                queries);
    std::printf("%-28s %9s %9s %9s %9s\n", "", "median", "minimum", "x median", "x minimum");
    for (std::size_t i = 0; i < kinds.size(); ++i)
        std::printf("%-28s %9.1f %9.1f %9.2f %9.2f\n", kinds[i].name, samples[i].median() / 1e3,
                    samples[i].minimum() / 1e3, samples[i].median() / samples[0].median(),
                    samples[i].minimum() / samples[0].minimum());
    std::printf("\nTarget: the NTP query within 1.5x the bare round trip.\n");
    return 0;
}
