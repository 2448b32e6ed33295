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
    // The published value would outlive this runner and the module that can destroy it: an
    // application object destroyed after the module is unloaded would call into unmapped code.
    // So the property goes with the runner it names, and the type with the module.
    withdrawRunner(this);
}

bool KPhotoPluginRunner::run(const QString &pluginName, const QVariantMap &params)
{
    if (pluginName != QLatin1String("picferry"))
        return false;
    return m_private->runHandOff(params);
}
