/*
 * Routes the Qt-dependent platform calls: qtCalls() picks the installed implementation if there is
 * one, otherwise a shared backend object whose methods forward to platform::native.
 */
#include "platform/qtcalls.h"

#include "platform/calls.h"
#include "platform/detachedprocess.h"
#include "platform/nativewindow.h"

#include <new>

namespace platform {

namespace {

// Never destroyed, as the backend of calls.cpp.
QtCalls &backendQtCalls()
{
    // Placement new into static storage registers no destructor, so calls made during static
    // destruction still find a live object.
    alignas(QtCalls) static unsigned char storage[sizeof(QtCalls)];
    static QtCalls *const backend = new (storage) QtCalls;
    return *backend;
}

} // namespace

QtCalls::~QtCalls() = default;

bool QtCalls::startDetachedProcess(const QString &program, const QStringList &arguments)
{
    return native::startDetachedProcess(program, arguments);
}

bool QtCalls::moveWindow(QWidget &widget, const QRect &frame)
{
    return native::moveWindow(widget, frame);
}

QtCalls &qtCalls()
{
    QtCalls *const installed = installedQtCalls();
    return installed ? *installed : backendQtCalls();
}

} // namespace platform
