#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUdpSocket>

// One NTP client query over a connected UDP socket: sends the 48-byte version 3 request, resends
// it on the retry timer while resends are left, and reports the outcome through finished(). The
// creator supplies the socket, the starting state, the resends and the timer's interval, starts
// the timer and connects the socket's connected() and readyRead() and the timer's timeout() to
// the three slots. The object neither creates nor destroys the socket.
class PGetNtpInfo : public QObject
{
    Q_OBJECT

public:
    // The values of the query state; any other value means the socket is not connected yet.
    enum State
    {
        Connected = 2,
        Answered = 3,
        Failed = 4
    };

    // An idle query: no socket, state 0 (not connected), no resends, the timer stopped.
    explicit PGetNtpInfo(QObject *parent = nullptr);
    ~PGetNtpInfo() override;

    // Sets the socket the query uses; the object watches it and never deletes it.
    void setSocket(QUdpSocket *socket) { m_socket = socket; }

    // Sets the query state, before the query starts (a value other than the three above).
    void setState(int state) { m_state = state; }

    // The query state: Connected, Answered, Failed or the creator's starting value.
    int state() const { return m_state; }

    // Sets the number of resends still allowed.
    void setRetries(int retries) { m_retries = retries; }

    // The retry timer, for the creator to set its interval, start it and connect its timeout().
    QTimer *timer() { return &m_timer; }

    // The server's time in milliseconds since 1970-01-01 00:00 UTC; meaningful once Answered.
    qint64 ntpMSecs() const { return m_ntpMSecs; }

    // Why the last datagram that failed the answer checks was dropped, as a phrase (for
    // instance "mode 3, not 4 (server) or 5 (broadcast)"); empty while none has failed them.
    QString refusal() const { return m_refusal; }

    // The code of the kiss-o'-death that ended the query (for instance "RATE"); empty unless
    // one did.
    QString kissCode() const { return m_kissCode; }

signals:
    // Emitted with true once the answer is taken; with false for a datagram shorter than 8
    // bytes, for a kiss-o'-death, when the resends are used up, or when the socket is gone.
    void finished(bool bOK);

private slots:
    // The socket is connected: sets the state to Connected and sends the request.
    void onConnectsucess();
    // Reads every pending datagram, drops those that are not an answer to the request, and acts
    // on the last one left.
    void onReadPendingDatagrams();
    // The retry timer expired: resends while resends are left, otherwise gives up.
    void onTimeout();

private:
    // Builds the request for the current time and writes it as one datagram.
    void sendRequest();
    // Ends a query whose socket has been destroyed: Failed, finished(false).
    void failWithoutSocket();

    QPointer<QUdpSocket> m_socket;
    QElapsedTimer m_elapsed;
    qint64 m_ntpMSecs;
    qint32 m_state;
    qint32 m_retries;
    QTimer m_timer;
    QByteArray m_sentTransmit; // the transmit timestamp of the request last sent
    QString m_refusal;
    QString m_kissCode;
};
