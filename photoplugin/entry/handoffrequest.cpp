#include "entry/handoffrequest.h"

#include "entry/widetext.h"
#include "formats/cmdline.h"
#include "platform/paths.h"

#include <QByteArray>

QString handOffPayload(const HandOffRequest &request)
{
    // Appended in place: the file text may be long, and each "+" would copy it again.
    QString payload;
    payload.reserve(8 + request.file.size() + 9 + request.action.size() + 14 +
                    request.photoToken.size());
    payload += QLatin1String("\"/file=");
    payload += request.file;
    payload += QLatin1Char('"');
    if (!request.action.isEmpty()) {
        payload += QLatin1String(" /action=");
        payload += request.action;
    }
    if (!request.photoToken.isEmpty()) {
        payload += QLatin1String(" /photo_token=");
        payload += request.photoToken;
    }
    return payload;
}

namespace {

// Appends bytes in standard Base64 with padding, written straight into the text: no encoded
// byte array and no second conversion of it to text.
void appendBase64(QString &out, const QByteArray &bytes)
{
    static const char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const auto *in = reinterpret_cast<const unsigned char *>(bytes.constData());
    const int size = bytes.size();
    const int start = out.size();
    out.resize(start + (size + 2) / 3 * 4);
    QChar *to = out.data() + start;
    int i = 0;
    for (; i + 3 <= size; i += 3, to += 4) {
        const unsigned group = unsigned(in[i]) << 16 | unsigned(in[i + 1]) << 8 | in[i + 2];
        to[0] = QLatin1Char(kAlphabet[group >> 18]);
        to[1] = QLatin1Char(kAlphabet[group >> 12 & 63]);
        to[2] = QLatin1Char(kAlphabet[group >> 6 & 63]);
        to[3] = QLatin1Char(kAlphabet[group & 63]);
    }
    if (i < size) {
        const bool two = i + 1 < size;
        const unsigned group = unsigned(in[i]) << 16 | (two ? unsigned(in[i + 1]) << 8 : 0u);
        to[0] = QLatin1Char(kAlphabet[group >> 18]);
        to[1] = QLatin1Char(kAlphabet[group >> 12 & 63]);
        to[2] = two ? QLatin1Char(kAlphabet[group >> 6 & 63]) : QLatin1Char('=');
        to[3] = QLatin1Char('=');
    }
}

} // namespace

QString encodedHandOffPayload(const HandOffRequest &request)
{
    QString encoded;
    appendBase64(encoded, handOffPayload(request).toUtf8());
    return encoded;
}

QString handOffSourceTag(const QString &src, bool photoHost)
{
    return (photoHost ? QLatin1String("D_photo_") : QLatin1String("photo_")) + src;
}

QStringList launcherArguments(const HandOffRequest &request, bool photoHost)
{
    QString parameters = QStringLiteral("/app_params=");
    appendBase64(parameters, handOffPayload(request).toUtf8());
    // arg() would scan the inserted text for further markers; plain concatenation does not.
    return {QStringLiteral("Run"),
            QStringLiteral("/InstanceId=JuxCloudSvr"),
            QStringLiteral("juxcloudsvrimp.dll"),
            QStringLiteral("/run_app"),
            QLatin1String("/app_id=") + request.appId,
            QLatin1String("/src=") + handOffSourceTag(request.src, photoHost),
            parameters};
}

std::optional<QString> launcherCommandLine(const QString &program, const QStringList &arguments)
{
    const std::optional<std::u16string> quotedProgram =
        formats::quoteProgramName(toU16String(program));
    if (!quotedProgram)
        return std::nullopt;
    // Appended in place: the payload argument may be long, and only short ones need quotes.
    QString line = toQString(*quotedProgram);
    int size = line.size();
    for (const QString &argument : arguments)
        size += 1 + argument.size();
    line.reserve(size);
    for (const QString &argument : arguments) {
        line += QLatin1Char(' ');
        const std::u16string_view text(reinterpret_cast<const char16_t *>(argument.utf16()),
                                       std::size_t(argument.size()));
        if (formats::argumentNeedsQuotes(text))
            line += toQString(formats::quoteArgument(text));
        else
            line += argument;
    }
    return line;
}

QString lossyValueRefusal(const QString &key)
{
    return QLatin1String("hand-off refused: the value of \"") + key +
           QLatin1String("\" loses characters as text");
}

QString handOffRefusal(const HandOffRequest &request, const QString &installRoot)
{
    if (installRoot.isEmpty())
        return QStringLiteral("hand-off refused: no installation root");
    if (!platform::isAbsolutePath(toU16String(installRoot)))
        return QLatin1String("hand-off refused: the installation root \"") + installRoot +
               QLatin1String("\" is not an absolute path");
    const QChar nul(u'\0');
    for (const QString *text : {&installRoot, &request.appId, &request.src, &request.file,
                                &request.action, &request.photoToken}) {
        if (text->contains(nul))
            return QStringLiteral("hand-off refused: a text holds a NUL character");
        if (!text->isValidUtf16())
            return QStringLiteral("hand-off refused: a text holds a lone surrogate");
    }
    if (!request.lossyKey.isEmpty())
        return lossyValueRefusal(request.lossyKey);
    if (request.file.contains(QLatin1Char('"')))
        return QStringLiteral("hand-off refused: the file text holds a double quote");
    return {};
}
