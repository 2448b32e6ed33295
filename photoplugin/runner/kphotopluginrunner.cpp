#include "runner/kphotopluginrunner.h"

#include "runner/kphotopluginrunner_p.h"
#include "runner/runnerpublication.h"

KPhotoPluginRunner::KPhotoPluginRunner(QObject *parent)
    : QObject(parent), m_private(new KPhotoPluginRunnerPrivate(this))
{
    publishRunner(this);
}

KPhotoPluginRunner::~KPhotoPluginRunner()
{
    delete m_private;
    // The published value would name a destroyed runner, in unloaded code once the module goes.
    // So the property goes with the runner it names, and the type's meta-object is handed back.
    withdrawRunner(this);
}

bool KPhotoPluginRunner::run(const QString &pluginName, const QVariantMap &params)
{
    if (pluginName != QLatin1String("picferry"))
        return false;
    return m_private->runHandOff(params);
}
