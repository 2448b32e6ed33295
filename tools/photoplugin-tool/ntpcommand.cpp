// photoplugin-tool ntp: asks a time server for the time with the module's NTP query object.
#include "ntpcommand.h"
#include "command.h"

#include "clock/pgetntpinfo.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QHostAddress>
#include <QUdpSocket>

#include <cstdio>
#include <cstdlib>

namespace tool {

namespace {

const char *const commandName = "ntp";

struct NtpOptions
{
    std::string host;
    quint16 port = 123;
    int retries = 3;
    int intervalMsecs = 1000;
};

// Parses a decimal number within [low, high]; false for anything else.
bool parseNumber(const std::string &text, long low, long high, long &value)
{
    if (text.empty() || text.size() > 9 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    value = std::strtol(text.c_str(), nullptr, 10);
    return value >= low && value <= high;
}

// Fills options from HOST [PORT] [--retries N] [--interval MS], options anywhere; on a usage
// error prints it and returns false with status set to 2.
bool parseArguments(const std::vector<std::string> &arguments, NtpOptions &options, int &status)
{
    std::vector<std::string> positional;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string &argument = arguments[i];
        if (argument == "--retries" || argument == "--interval") {
            long value = 0;
            if (i + 1 == arguments.size()) {
                status = usageError(commandName, "missing value after " + argument);
                return false;
            }
            const std::string &text = arguments[++i];
            const bool retries = argument == "--retries";
            if (!parseNumber(text, retries ? 0 : 1, 100000000, value)) {
                status = usageError(commandName, "invalid value '" + text + "' for " + argument);
                return false;
            }
            (retries ? options.retries : options.intervalMsecs) = int(value);
        } else if (argument.size() > 1 && argument[0] == '-') {
            status = usageError(commandName, "unknown option '" + argument + "'");
            return false;
        } else {
            positional.push_back(argument);
        }
    }
    if (positional.empty() || positional.size() > 2) {
        status =
            usageError(commandName, positional.empty() ? "missing HOST" : "too many arguments");
        return false;
    }
    options.host = positional[0];
    if (positional.size() == 2) {
        long port = 0;
        if (!parseNumber(positional[1], 1, 65535, port)) {
            status = usageError(commandName, "invalid port '" + positional[1] + "'");
            return false;
        }
        options.port = quint16(port);
    }
    return true;
}

void printFailure(const NtpOptions &options, const std::string &reason)
{
    std::fprintf(stderr, "photoplugin-tool: ntp: %s:%u: %s\n", shown(options.host).c_str(),
                 unsigned(options.port), shown(reason).c_str());
}

} // namespace

int runNtp(const std::vector<std::string> &arguments)
{
    NtpOptions options;
    int status = 0;
    if (!parseArguments(arguments, options, status))
        return status;

    static int argc = 1;
    static char name[] = "photoplugin-tool";
    static char *argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);

    QUdpSocket socket;
    PGetNtpInfo query;
    query.setSocket(&socket);
    query.setState(0);
    query.setRetries(options.retries);
    query.timer()->setSingleShot(true);
    query.timer()->setInterval(options.intervalMsecs);

    QEventLoop loop;
    bool done = false;
    bool answered = false;
    QString socketError;
    QObject::connect(&query, &PGetNtpInfo::finished, &loop, [&](bool ok) {
        done = true;
        answered = ok;
        loop.quit();
    });
    // A name that does not resolve, or an address the socket cannot connect to, leaves the query
    // with nothing to send: report that at once rather than after the resends.
    QObject::connect(&socket, &QUdpSocket::errorOccurred, &loop, [&] {
        if (socket.state() != QAbstractSocket::ConnectedState) {
            done = true;
            socketError = socket.errorString();
            loop.quit();
        }
    });
    // The slots are private: they are reached through the meta-object. The socket may report
    // connected() inside connectToHost, so the connections come first.
    const bool wired =
        QObject::connect(&socket, SIGNAL(connected()), &query, SLOT(onConnectsucess())) &&
        QObject::connect(&socket, SIGNAL(readyRead()), &query, SLOT(onReadPendingDatagrams())) &&
        QObject::connect(query.timer(), SIGNAL(timeout()), &query, SLOT(onTimeout()));
    if (!wired) {
        printFailure(options, "cannot connect the query's slots");
        return 1;
    }
    query.timer()->start();
    socket.connectToHost(QString::fromStdString(options.host), options.port);
    if (!done)
        loop.exec();

    if (!socketError.isEmpty()) {
        printFailure(options, socketError.toStdString());
        return 1;
    }
    if (!answered) {
        if (query.state() == PGetNtpInfo::Failed &&
            socket.state() == QAbstractSocket::HostLookupState) {
            printFailure(options, "the host name did not resolve within " +
                                      std::to_string(options.retries) + " resends, " +
                                      std::to_string(options.intervalMsecs) + " ms apart");
            // The resolver's thread cannot be stopped, and Qt waits for it at exit, up to the
            // resolver's own time-out: end the process now, everything said.
            std::fflush(nullptr);
            std::_Exit(1);
        }
        if (!query.kissCode().isEmpty())
            printFailure(options, "the server refused to answer (kiss-o'-death " +
                                      query.kissCode().toStdString() + ")");
        else if (query.state() == PGetNtpInfo::Failed && !query.refusal().isEmpty())
            printFailure(options,
                         "no answer after " + std::to_string(options.retries) +
                             " resends; the answer was refused: " + query.refusal().toStdString());
        else if (query.state() == PGetNtpInfo::Failed)
            printFailure(options, "no answer after " + std::to_string(options.retries) +
                                      " resends, " + std::to_string(options.intervalMsecs) +
                                      " ms apart");
        else
            printFailure(options, "no usable answer (a datagram shorter than 8 bytes, or the "
                                  "port refused the request)");
        return 1;
    }
    const qint64 msecs = query.ntpMSecs();
    const QString iso = QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC).toString(Qt::ISODate);
    std::printf("%lld\n%s\n", static_cast<long long>(msecs), iso.toUtf8().constData());
    return 0;
}

} // namespace tool
