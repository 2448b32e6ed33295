#include "runner/kphotopluginrunner.h"

#include "runner/kphotopluginrunner_p.h"
#include "runner/runnermetatype.h"

#include <QCoreApplication>
#include <QVariant>

KPhotoPluginRunner::KPhotoPluginRunner(QObject *parent)
    : QObject(parent), m_private(new KPhotoPluginRunnerPrivate(this))
{
    if (QCoreApplication *application = QCoreApplication::instance()) {
        application->setProperty("photoPluginRunner", runnerVariant(this));
    }
}

KPhotoPluginRunner::~KPhotoPluginRunner()
{
    delete m_private;
    // The published value would outlive this runner and the module that can destroy it: an
    // application object destroyed after the module is unloaded would call into unmapped code.
    // So the property goes with the runner it names.
    if (QCoreApplication *application = QCoreApplication::instance()) {
        const QVariant published = application->property("photoPluginRunner");
        if (published.userType() == runnerPointerType() &&
            *static_cast<KPhotoPluginRunner *const *>(published.constData()) == this)
            application->setProperty("photoPluginRunner", QVariant());
    }
}

bool KPhotoPluginRunner::run(const QString &pluginName, const QVariantMap &params)
{
    if (pluginName != QLatin1String("picferry"))
        return false;
    return m_private->runHandOff(params);
}
