#include "clock/pgetntpinfo.h"

#include "clock/ntpanswer.h"
#include "platform/calls.h"

#include <QByteArray>
#include <QDateTime>

namespace {

// Seconds from 1900-01-01 00:00 UTC, where NTP time starts, to 1970-01-01 00:00 UTC.
constexpr quint32 ntpEpochOffset = 2208988800u;

constexpr int requestSize = int(kNtpHeaderSize);
constexpr int transmitOffset = 40;
constexpr int timestampSize = 8;

// A datagram shorter than this holds no time at all.
constexpr int minimumDatagram = 8;

void putBigEndian32(char *at, quint32 value)
{
    at[0] = char(value >> 24);
    at[1] = char(value >> 16);
    at[2] = char(value >> 8);
    at[3] = char(value);
}

quint32 getBigEndian32(const char *at)
{
    return quint32(quint8(at[0])) << 24 | quint32(quint8(at[1])) << 16 |
           quint32(quint8(at[2])) << 8 | quint32(quint8(at[3]));
}

// The client request: version 3, client mode, poll 2^4 s, precision 2^-6 s, root delay and
// dispersion 1.0 s, and the transmit time in whole seconds; every other byte zero.
QByteArray buildRequest(quint32 transmitSeconds)
{
    char bytes[requestSize] = {};
    bytes[0] = 0x1B;
    bytes[2] = 4;
    bytes[3] = char(0xFA);
    putBigEndian32(bytes + 4, 0x00010000);
    putBigEndian32(bytes + 8, 0x00010000);
    putBigEndian32(bytes + 40, transmitSeconds);
    return QByteArray(bytes, requestSize);
}

} // namespace

PGetNtpInfo::PGetNtpInfo(QObject *parent)
    : QObject(parent), m_ntpMSecs(0), m_state(0), m_retries(0), m_timer(this)
{}

PGetNtpInfo::~PGetNtpInfo() = default;

void PGetNtpInfo::sendRequest()
{
    // NTP time is UTC; the count wraps every 2^32 seconds (first in 2036).
    const quint32 transmitSeconds = quint32(QDateTime::currentSecsSinceEpoch()) + ntpEpochOffset;
    const QByteArray request = buildRequest(transmitSeconds);
    m_sentTransmit = request.mid(transmitOffset, timestampSize);
    m_socket->flush();
    m_socket->write(request);
    m_socket->flush();
}

void PGetNtpInfo::failWithoutSocket()
{
    m_timer.stop();
    m_state = Failed;
    emit finished(false);
}

void PGetNtpInfo::onConnectsucess()
{
    if (!m_socket) {
        if (m_state != Answered && m_state != Failed)
            failWithoutSocket();
        return;
    }
    m_state = Connected;
    sendRequest();
}

void PGetNtpInfo::onReadPendingDatagrams()
{
    if (m_state == Answered || m_state == Failed)
        return;
    if (!m_socket) {
        failWithoutSocket();
        return;
    }

    // Each datagram replaces the one before, so only the last one read counts; one that fails
    // the answer checks is dropped as if it had not come.
    QByteArray datagram;
    QByteArray last;
    NtpAnswerCheck lastCheck;
    bool counted = false;
    do {
        const qint64 size = qMax<qint64>(m_socket->pendingDatagramSize(), 0);
        datagram.resize(int(size));
        // An empty datagram leaves the queue only through a read that has room for a byte.
        char none;
        const qint64 read =
            size > 0 ? m_socket->read(datagram.data(), size) : m_socket->read(&none, 1);
        datagram.resize(int(qBound<qint64>(0, read, size)));
        if (datagram.size() < minimumDatagram) {
            lastCheck = NtpAnswerCheck{};
        } else {
            const auto *bytes = reinterpret_cast<const unsigned char *>(datagram.constData());
            const auto *sent =
                m_sentTransmit.size() == timestampSize
                    ? reinterpret_cast<const unsigned char *>(m_sentTransmit.constData())
                    : nullptr;
            NtpAnswerCheck check = checkNtpAnswer(bytes, std::size_t(datagram.size()), sent);
            if (check.kind == NtpAnswerCheck::Refused) {
                m_refusal = QString::fromStdString(check.text);
                continue;
            }
            lastCheck = std::move(check);
        }
        last.swap(datagram);
        counted = true;
    } while (m_socket->hasPendingDatagrams());
    if (!counted)
        return;

    m_elapsed.restart();
    m_timer.stop();
    if (last.size() < minimumDatagram) {
        emit finished(false);
        return;
    }
    m_socket->disconnectFromHost();
    m_socket->close();
    if (lastCheck.kind == NtpAnswerCheck::KissOfDeath) {
        m_kissCode = QString::fromStdString(lastCheck.text);
        platform::calls().writeDebugOutput(
            u"NTP query ended: the server sent a kiss-o'-death, code " +
            m_kissCode.toStdU16String());
        m_state = Failed;
        emit finished(false);
        return;
    }
    // The seconds of the last 8 bytes: the transmit time's in a standard 48-byte answer.
    const quint32 seconds = getBigEndian32(last.constData() + last.size() - 8);
    const quint32 unixSeconds = seconds - ntpEpochOffset;
    m_ntpMSecs = qint64(unixSeconds) * 1000;
    m_state = Answered;
    emit finished(true);
}

void PGetNtpInfo::onTimeout()
{
    if (m_state == Answered || m_state == Failed)
        return;
    if (!m_socket) {
        failWithoutSocket();
        return;
    }
    if (m_retries > 0) {
        --m_retries;
        if (m_state == Connected)
            sendRequest();
        m_timer.start();
        return;
    }
    m_socket->disconnectFromHost();
    m_socket->close();
    m_state = Failed;
    emit finished(false);
}
