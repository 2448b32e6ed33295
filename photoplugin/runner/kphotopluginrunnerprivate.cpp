#include "runner/kphotopluginrunner_p.h"

#include <QFileInfo>
#include <QStringList>

KPhotoPluginRunnerPrivate::KPhotoPluginRunnerPrivate(KPhotoPluginRunner *runner) : m_runner(runner)
{}

bool KPhotoPluginRunnerPrivate::runHandOff(const QVariantMap &params)
{
    return startHandOff(handOffRequestFromMap(params));
}

HandOffRequest handOffRequestFromMap(const QVariantMap &params)
{
    HandOffRequest request;
    request.src = params.value(QStringLiteral("src")).toString();
    request.appId = params.value(QStringLiteral("appId")).toString();
    request.file = params.value(QStringLiteral("file")).toString();
    request.action = params.value(QStringLiteral("action")).toString();
    request.photoToken = params.value(QStringLiteral("photo_token")).toString();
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
