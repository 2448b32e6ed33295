/*
 * Registers a pointer meta type at run time and wraps runner pointers in variants of it. The id in
 * g_runnerPointerType is shared state: runnerVariant() gets it through runnerPointerType(), which
 * fills it on first use, and withdrawRunnerPointerType() clears it.
 */
#include "runner/runnermetatype.h"

#include "runner/kphotopluginrunner.h"

#include <QMetaType>

namespace {

int g_runnerPointerType = QMetaType::UnknownType;

// A stored pointer owns nothing, so destroying a variant leaves the runner alive.
void destructPointer(void *) {}

// Qt passes a null copy when it wants a default value; the slot then becomes a null pointer.
void *constructPointer(void *where, const void *copy)
{
    *static_cast<void **>(where) = copy ? *static_cast<void *const *>(copy) : nullptr;
    return where;
}

} // namespace

int runnerPointerType()
{
    // Registered by hand rather than through the declared-type templates: Qt refuses to
    // withdraw declared types.
    if (g_runnerPointerType == QMetaType::UnknownType) {
        g_runnerPointerType = QMetaType::registerNormalizedType(
            QByteArrayLiteral("KPhotoPluginRunner*"), destructPointer, constructPointer,
            int(sizeof(void *)), QMetaType::MovableType | QMetaType::PointerToQObject,
            &KPhotoPluginRunner::staticMetaObject);
    }
    return g_runnerPointerType;
}

QVariant runnerVariant(KPhotoPluginRunner *runner)
{
    return QVariant(runnerPointerType(), &runner);
}

void withdrawRunnerPointerType()
{
    if (g_runnerPointerType != QMetaType::UnknownType)
        QMetaType::unregisterType(g_runnerPointerType);
    // Resetting the id lets a later runnerPointerType() call register again.
    g_runnerPointerType = QMetaType::UnknownType;
}
