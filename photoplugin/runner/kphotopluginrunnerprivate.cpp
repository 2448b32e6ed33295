#include "runner/kphotopluginrunner_p.h"

#include <QFileInfo>
#include <QStringList>

KPhotoPluginRunnerPrivate::KPhotoPluginRunnerPrivate(KPhotoPluginRunner *runner) : m_runner(runner)
{}

bool KPhotoPluginRunnerPrivate::runHandOff(const QVariantMap &params)
{
    return startHandOff(handOffRequestFromMap(params));
}

namespace {

// The value's text by Qt's conversion; key goes to lossyKey when that text is not the whole
// value: Qt converts a byte array as UTF-8 up to its first NUL and replaces what is not UTF-8,
// so only a text that gives back the very bytes is whole.
QString textOf(const QVariantMap &params, const QString &key, QString &lossyKey)
{
    const QVariant value = params.value(key);
    const QString text = value.toString();
    if (value.userType() == QMetaType::QByteArray && text.toUtf8() != value.toByteArray() &&
        lossyKey.isEmpty())
        lossyKey = key;
    return text;
}

} // namespace

HandOffRequest handOffRequestFromMap(const QVariantMap &params)
{
    HandOffRequest request;
    request.src = textOf(params, QStringLiteral("src"), request.lossyKey);
    request.appId = textOf(params, QStringLiteral("appId"), request.lossyKey);
    request.file = textOf(params, QStringLiteral("file"), request.lossyKey);
    request.action = textOf(params, QStringLiteral("action"), request.lossyKey);
    request.photoToken = textOf(params, QStringLiteral("photo_token"), request.lossyKey);
    if (request.appId == QLatin1String("cadedit"))
        request.file = filterCadFiles(request.file);
    return request;
}

QString filterCadFiles(const QString &files)
{
    QStringList kept;
    for (const QString &path : files.split(QLatin1Char('|'))) {
        // The suffix of the file-name component only; nothing is looked up on disk.
        const QString suffix = QFileInfo(path).suffix().toLower();
        if (suffix == QLatin1String("dwg") || suffix == QLatin1String("dxf"))
            kept.append(path);
    }
    return kept.join(QLatin1Char('|'));
}
