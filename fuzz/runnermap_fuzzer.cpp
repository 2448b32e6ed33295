// Fuzzes the runner's way from a host's parameter map to the launcher's arguments. The input is
// a list of entries: a selector byte (its low three bits choose the key: "appId", "src", "file",
// "action", "photo_token", "cadedit" as the id, or another key; the next three bits the value's
// type: text, a number, a byte array of the entry's bytes, a list of one or two texts, a
// floating-point number, a truth value or a variant list), a length byte and that many UTF-16
// units in the host's byte order (lone surrogates included). Besides the sanitizers' checks it
// stops when a request is refused that holds nothing to refuse or the other way round (a NUL,
// a lone surrogate, a byte array that is not whole UTF-8 text, a quote in the file text), and
// when a request handed over does not give exactly seven arguments without a NUL whose payload
// decodes back, splits back into "/file=" and the file text, and whose command line splits
// back into them.
#include "entry/handoff.h"
#include "entry/widetext.h"
#include "formats/cmdline.h"
#include "launcherline.h"
#include "runner/kphotopluginrunner_p.h"

#include <QByteArray>
#include <QStringList>
#include <QVariantMap>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

using fuzzsupport::check;
using fuzzsupport::checkLauncherLine;

namespace {

const QString kInstallRoot = QStringLiteral("/opt/my suite/office6");
const QString kProgram = QStringLiteral("/opt/my suite/vrnlaunch.exe");

QVariant valueOf(unsigned type, const std::u16string &text, const std::uint8_t *bytes,
                 std::size_t units)
{
    const QString qtext = toQString(text);
    switch (type) {
    case 0:
        return qtext;
    case 1:
        return static_cast<int>(units);
    case 2:
        return QByteArray(reinterpret_cast<const char *>(bytes), static_cast<int>(units * 2));
    case 3:
        return QStringList{qtext};
    case 4:
        return QStringList{qtext, qtext};
    case 5:
        return static_cast<double>(units) / 8;
    case 6:
        return units % 2 == 0;
    default:
        return QVariantList{qtext};
    }
}

QVariantMap mapFrom(const std::uint8_t *data, std::size_t size)
{
    static const char *const keys[] = {"appId",       "src",   "file", "action",
                                       "photo_token", "appId", "other"};
    QVariantMap params;
    for (std::size_t at = 0; at + 2 <= size;) {
        const unsigned selector = data[at];
        const std::size_t units = std::min<std::size_t>(data[at + 1], (size - at - 2) / 2);
        at += 2;
        std::u16string text(units, u'\0');
        std::memcpy(text.data(), data + at, units * sizeof(char16_t));
        const unsigned key = (selector & 7) % 7;
        if (key == 5)
            text = u"cadedit";
        params.insert(keys[key], valueOf((selector >> 3) & 7, text, data + at, units));
        at += units * sizeof(char16_t);
    }
    return params;
}

// Whether the value of key does not become text whole: a byte array that is not exactly the
// UTF-8 form of a text without a NUL (worked out apart from the runner's own test).
bool losesCharacters(const QVariantMap &params, const char *key)
{
    const QVariant value = params.value(QLatin1String(key));
    if (value.userType() != QMetaType::QByteArray)
        return false;
    const QByteArray bytes = value.toByteArray();
    const QString whole = QString::fromUtf8(bytes.constData(), bytes.size());
    return bytes.contains('\0') || whole.toUtf8() != bytes;
}

bool holdsNul(const QString &text)
{
    return text.contains(QChar(u'\0'));
}

bool refusedText(const QString &text)
{
    return holdsNul(text) || !text.isValidUtf16();
}

void checkHandedOver(const HandOffRequest &request, bool photoHost)
{
    const QStringList arguments = launcherArguments(request, photoHost);
    check(arguments.size() == 7);
    for (const QString &argument : arguments)
        check(!holdsNul(argument));
    check(arguments.at(6).startsWith(QLatin1String("/app_params=")));
    const QByteArray payload = QByteArray::fromBase64(arguments.at(6).mid(12).toLatin1());
    check(payload == handOffPayload(request).toUtf8());
    // The payload, read as a whole command line, gives back "/file=" and the file text first.
    const std::vector<std::u16string> split =
        formats::splitWindowsCommandLine(toU16String(handOffPayload(request)));
    check(!split.empty() && toQString(split[0]) == QLatin1String("/file=") + request.file);

    checkLauncherLine(kProgram, arguments);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QVariantMap params = mapFrom(data, size);
    const HandOffRequest request = handOffRequestFromMap(params);
    bool refusable = request.file.contains(QLatin1Char('"'));
    for (const char *key : {"appId", "src", "file", "action", "photo_token"})
        refusable = refusable || losesCharacters(params, key);
    for (const QString *text :
         {&request.appId, &request.src, &request.file, &request.action, &request.photoToken})
        refusable = refusable || refusedText(*text);
    const QString refusal = handOffRefusal(request, kInstallRoot);
    check(refusal.isEmpty() == !refusable);
    check(!handOffRefusal(request, QString()).isEmpty());
    if (refusal.isEmpty()) {
        checkHandedOver(request, false);
        checkHandedOver(request, true);
    }
    return 0;
}
