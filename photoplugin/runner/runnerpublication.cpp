/*
 * Keeps one runner at a time in a property of the application object, shared by all loaded copies
 * of the module. publishRunner() either sets the property or waits for the present holder to be
 * destroyed and tries again; withdrawRunner() clears it only for the runner it names.
 */
#include "runner/runnerpublication.h"

#include "metatype/kmodulemetatype.h"
#include "runner/kphotopluginrunner.h"

#include <QCoreApplication>
#include <QVariant>

namespace {

const char kPropertyName[] = "photoPluginRunner";

KModuleMetaType s_runnerPointerType(ModuleMetaTypeKind::RunnerPointer,
                                    &KPhotoPluginRunner::staticMetaObject);

// The object that the application object's property names, when it holds a pointer to a
// QObject subclass; null otherwise.
QObject *publishedObject(const QCoreApplication *application)
{
    const QVariant published = application->property(kPropertyName);
    // An unset property has an unknown type without this flag, so it yields null and the cast
    // below is never reached.
    if (!(QMetaType::typeFlags(published.userType()) & QMetaType::PointerToQObject))
        return nullptr;
    return *static_cast<QObject *const *>(published.constData());
}

} // namespace

void publishRunner(KPhotoPluginRunner *runner)
{
    QCoreApplication *application = QCoreApplication::instance();
    if (!application)
        return;
    const int type = s_runnerPointerType.id();
    if (type == QMetaType::UnknownType)
        return;
    if (application->property(kPropertyName).userType() == type) {
        QObject *other = publishedObject(application);
        if (other && other != runner) {
            // With runner as context, the connection ends if runner dies first. If several runners
            // wait, the first called publishes itself and the next then waits on that one.
            QObject::connect(other, &QObject::destroyed, runner,
                             [runner] { publishRunner(runner); });
            return;
        }
    }
    application->setProperty(kPropertyName, QVariant(type, &runner));
}

void withdrawRunner(KPhotoPluginRunner *runner)
{
    QCoreApplication *application = QCoreApplication::instance();
    if (application && publishedObject(application) == runner)
        application->setProperty(kPropertyName, QVariant());
    // Released last, after the property no longer holds a variant made by this runner.
    s_runnerPointerType.release();
}
