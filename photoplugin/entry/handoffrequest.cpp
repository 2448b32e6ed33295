#include "entry/handoffrequest.h"

#include "entry/widetext.h"
#include "formats/cmdline.h"
#include "platform/paths.h"

#include <QByteArray>

#include <cstring>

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

// Base64's two characters for each 12 bits, so that a group of three bytes is written as two
// pairs.
struct Base64Pairs
{
    char16_t pair[4096][2];
};

constexpr Base64Pairs base64Pairs()
{
    const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    Base64Pairs pairs{};
    for (unsigned bits = 0; bits < 4096; ++bits) {
        pairs.pair[bits][0] = char16_t(alphabet[bits >> 6]);
        pairs.pair[bits][1] = char16_t(alphabet[bits & 63]);
    }
    return pairs;
}

constexpr Base64Pairs kBase64Pairs = base64Pairs();

// Appends bytes in standard Base64 with padding, written straight into the text: no encoded
// byte array and no second conversion of it to text.
void appendBase64(QString &out, const QByteArray &bytes)
{
    const auto *in = reinterpret_cast<const unsigned char *>(bytes.constData());
    const int size = bytes.size();
    const int start = out.size();
    out.resize(start + (size + 2) / 3 * 4);
    QChar *to = out.data() + start;
    int i = 0;
    for (; i + 3 <= size; i += 3, to += 4) {
        const unsigned group = unsigned(in[i]) << 16 | unsigned(in[i + 1]) << 8 | in[i + 2];
        std::memcpy(static_cast<void *>(to), kBase64Pairs.pair[group >> 12], 4);
        std::memcpy(static_cast<void *>(to + 2), kBase64Pairs.pair[group & 4095], 4);
    }
    if (i < size) {
        const bool two = i + 1 < size;
        const unsigned group = unsigned(in[i]) << 16 | (two ? unsigned(in[i + 1]) << 8 : 0u);
        const char16_t *high = kBase64Pairs.pair[group >> 12];
        to[0] = QChar(high[0]);
        to[1] = QChar(high[1]);
        to[2] = two ? QChar(kBase64Pairs.pair[group & 4095][0]) : QLatin1Char('=');
        to[3] = QLatin1Char('=');
    }
}

// Appends the text as UTF-8: ASCII text is narrowed in place, any other goes through Qt's
// conversion.
void appendUtf8(QByteArray &out, const QString &text)
{
    const ushort *units = text.utf16();
    const int size = text.size();
    ushort all = 0;
    for (int i = 0; i < size; ++i)
        all |= units[i];
    if (all >= 0x80) {
        out += text.toUtf8();
        return;
    }
    const int start = out.size();
    out.resize(start + size);
    char *to = out.data() + start;
    for (int i = 0; i < size; ++i)
        to[i] = char(units[i]);
}

// The payload (handOffPayload) as UTF-8, written piece by piece into one buffer: no payload
// text in between. The pieces between the values are ASCII, so no character spans two pieces.
QByteArray handOffPayloadUtf8(const HandOffRequest &request)
{
    QByteArray payload;
    payload.reserve(8 + request.file.size() + 9 + request.action.size() + 14 +
                    request.photoToken.size());
    payload += "\"/file=";
    appendUtf8(payload, request.file);
    payload += '"';
    if (!request.action.isEmpty()) {
        payload += " /action=";
        appendUtf8(payload, request.action);
    }
    if (!request.photoToken.isEmpty()) {
        payload += " /photo_token=";
        appendUtf8(payload, request.photoToken);
    }
    return payload;
}

} // namespace

QString encodedHandOffPayload(const HandOffRequest &request)
{
    QString encoded;
    appendBase64(encoded, handOffPayloadUtf8(request));
    return encoded;
}

QString handOffSourceTag(const QString &src, bool photoHost)
{
    return (photoHost ? QLatin1String("D_photo_") : QLatin1String("photo_")) + src;
}

QStringList launcherArguments(const HandOffRequest &request, bool photoHost)
{
    QString parameters = QStringLiteral("/app_params=");
    appendBase64(parameters, handOffPayloadUtf8(request));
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
