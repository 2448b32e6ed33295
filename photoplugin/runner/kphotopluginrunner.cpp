#include "runner/kphotopluginrunner.h"

#include "runner/kphotopluginrunner_p.h"

#include <QCoreApplication>
#include <QVariant>

KPhotoPluginRunner::KPhotoPluginRunner(QObject *parent)
    : QObject(parent), m_private(new KPhotoPluginRunnerPrivate(this))
{
    if (QCoreApplication *application = QCoreApplication::instance()) {
        qRegisterMetaType<KPhotoPluginRunner *>();
        application->setProperty("photoPluginRunner", QVariant::fromValue(this));
    }
}

KPhotoPluginRunner::~KPhotoPluginRunner()
{
    delete m_private;
}

bool KPhotoPluginRunner::run(const QString &pluginName, const QVariantMap &params)
{
    if (pluginName != QLatin1String("picferry"))
        return false;
    return m_private->runHandOff(params);
}
