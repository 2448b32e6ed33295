#include "entry/handoff.h"

#include "entry/suitepaths.h"
#include "entry/widetext.h"
#include "platform/calls.h"
#include "platform/cmdline.h"

#include <QByteArray>
#include <QProcess>

QString handOffPayload(const HandOffRequest &request)
{
    QString payload = QLatin1Char('"') + QLatin1String("/file=") + request.file + QLatin1Char('"');
    if (!request.action.isEmpty())
        payload += QLatin1String(" /action=") + request.action;
    if (!request.photoToken.isEmpty())
        payload += QLatin1String(" /photo_token=") + request.photoToken;
    return payload;
}

QString encodedHandOffPayload(const HandOffRequest &request)
{
    return QString::fromLatin1(handOffPayload(request).toUtf8().toBase64());
}

QString handOffSourceTag(const QString &src, bool photoHost)
{
    return (photoHost ? QLatin1String("D_photo_") : QLatin1String("photo_")) + src;
}

QStringList launcherArguments(const HandOffRequest &request, bool photoHost)
{
    // arg() would scan the inserted text for further markers; plain concatenation does not.
    return {QStringLiteral("Run"),
            QStringLiteral("/InstanceId=JuxCloudSvr"),
            QStringLiteral("juxcloudsvrimp.dll"),
            QStringLiteral("/run_app"),
            QLatin1String("/app_id=") + request.appId,
            QLatin1String("/src=") + handOffSourceTag(request.src, photoHost),
            QLatin1String("/app_params=") + encodedHandOffPayload(request)};
}

std::optional<QString> launcherCommandLine(const QString &program, const QStringList &arguments)
{
    const std::optional<std::u16string> quotedProgram =
        platform::quoteProgramName(toU16String(program));
    if (!quotedProgram)
        return std::nullopt;
    QString line = toQString(*quotedProgram);
    for (const QString &argument : arguments)
        line += QLatin1Char(' ') + toQString(platform::quoteArgument(toU16String(argument)));
    return line;
}

bool startHandOff(const HandOffRequest &request)
{
    const QStringList arguments = launcherArguments(request, isPhotoHostProcess());
    const QString program = launcherPath();
    const std::optional<QString> commandLine = launcherCommandLine(program, arguments);
    platform::Calls &calls = platform::calls();
    if (commandLine &&
        calls.startProcess(toU16String(*commandLine), toU16String(systemDirectory())))
        return true;
    calls.writeDebugOutput(u"create process failed");
    return QProcess::startDetached(program, arguments);
}
