// A stand-in for the suite's launcher "vrnlaunch.exe", so the module can be tried without the
// suite: prints the request it received (on Windows its command line as CommandLineToArgvW
// splits it) and its working directory. When PHOTOPLUGIN_LAUNCHER_RECORD names a file, it also
// writes its program, arguments, working directory and the descriptors it inherited beyond 0, 1
// and 2 there as JSON, replacing the file in one step so a reader never sees half a record.
#include "inherited.h"

#include "platform/programarguments.h"

#include <QByteArray>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QString>
#include <QStringList>

#include <cstdio>

namespace {

void printLine(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
    std::fputc('\n', stdout);
}

// The value of the first argument that starts with prefix; nothing when none does.
QString valueOf(const QStringList &arguments, const QString &prefix, bool &found)
{
    for (const QString &argument : arguments) {
        if (argument.startsWith(prefix)) {
            found = true;
            return argument.mid(prefix.size());
        }
    }
    found = false;
    return {};
}

void printValue(const char *label, const QStringList &arguments, const char *prefix)
{
    bool found = false;
    const QString value = valueOf(arguments, QLatin1String(prefix), found);
    printLine(QLatin1String(label) + (found ? value : QStringLiteral("(none)")));
}

void printPayload(const QStringList &arguments)
{
    bool found = false;
    const QString encoded = valueOf(arguments, QStringLiteral("/app_params="), found);
    if (!found) {
        printLine(QStringLiteral("application parameters: (none)"));
        return;
    }
    const QByteArray::FromBase64Result decoded = QByteArray::fromBase64Encoding(
        encoded.toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || encoded.toLatin1() != decoded.decoded.toBase64()) {
        printLine(QStringLiteral("application parameters: (not standard Base64) ") + encoded);
        return;
    }
    printLine(QStringLiteral("application parameters: ") + QString::fromUtf8(decoded.decoded));
}

QString workingDirectory()
{
    return QDir::toNativeSeparators(QDir::currentPath());
}

bool writeRecord(const QString &path, const QString &program, const QStringList &arguments,
                 const QJsonArray &descriptors)
{
    QJsonObject record;
    record.insert(QStringLiteral("program"), program);
    record.insert(QStringLiteral("arguments"), QJsonArray::fromStringList(arguments));
    record.insert(QStringLiteral("descriptors"), descriptors);
    record.insert(QStringLiteral("workingDirectory"), workingDirectory());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QJsonDocument(record).toJson());
    return file.commit();
}

} // namespace

int main(int argc, char **argv)
{
    const QJsonArray descriptors = inheritedDescriptors();
    // On Linux the arguments are taken as UTF-8 whatever the locale, as the module writes them.
    QStringList arguments;
    for (const std::u16string &argument : platform::native::programArguments(argc, argv))
        arguments.append(QString::fromStdU16String(argument));
    const QString program = arguments.isEmpty() ? QString() : arguments.takeFirst();

    printLine(QStringLiteral("vrnlaunch.exe started as: ") + program);
    printLine(QStringLiteral("received %1 arguments:").arg(arguments.size()));
    for (int i = 0; i < arguments.size(); ++i)
        printLine(QStringLiteral("  %1: ").arg(i + 1) + arguments.at(i));
    printLine(QStringLiteral("working directory: ") + workingDirectory());
    printValue("application id: ", arguments, "/app_id=");
    printValue("source tag: ", arguments, "/src=");
    printPayload(arguments);
    std::fflush(stdout);

    const QByteArray record = qgetenv("PHOTOPLUGIN_LAUNCHER_RECORD");
    if (!record.isEmpty() &&
        !writeRecord(QString::fromLocal8Bit(record), program, arguments, descriptors)) {
        std::fprintf(stderr, "vrnlaunch.exe: cannot write %s\n", record.constData());
        return 1;
    }
    return 0;
}
