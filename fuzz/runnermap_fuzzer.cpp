// Fuzzes the runner's way from a host's parameter map to the launcher's arguments. The input is
// a list of entries: a selector byte (its low three bits choose the key: "appId", "src", "file",
// "action", "photo_token", "cadedit" as the id, or another key; bit 3 makes the value a number
// instead of text), a length byte and that many UTF-16 units in the host's byte order. Besides
// the sanitizers' checks it stops when a request is refused that holds nothing to refuse or
// the other way round, and when a request handed over does not give exactly seven arguments
// without a NUL whose payload decodes back and whose command line splits back into them.
#include "entry/handoff.h"
#include "entry/widetext.h"
#include "formats/cmdline.h"
#include "launcherline.h"
#include "runner/kphotopluginrunner_p.h"

#include <QByteArray>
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
        at += units * sizeof(char16_t);
        const unsigned key = (selector & 7) % 7;
        if (key == 5)
            text = u"cadedit";
        if (selector & 8)
            params.insert(keys[key], static_cast<int>(units));
        else
            params.insert(keys[key], toQString(text));
    }
    return params;
}

bool holdsNul(const QString &text)
{
    return text.contains(QChar(u'\0'));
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
    // The quoted file part ends where the file text ends.
    const QString text = handOffPayload(request);
    check(text.indexOf(QLatin1Char('"'), 1) == 7 + request.file.size());

    checkLauncherLine(kProgram, arguments);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const HandOffRequest request = handOffRequestFromMap(mapFrom(data, size));
    const bool refusable = holdsNul(request.appId) || holdsNul(request.src) ||
                           holdsNul(request.file) || holdsNul(request.action) ||
                           holdsNul(request.photoToken) || request.file.contains(QLatin1Char('"'));
    const QString refusal = handOffRefusal(request, kInstallRoot);
    check(refusal.isEmpty() == !refusable);
    check(!handOffRefusal(request, QString()).isEmpty());
    if (refusal.isEmpty()) {
        checkHandedOver(request, false);
        checkHandedOver(request, true);
    }
    return 0;
}
