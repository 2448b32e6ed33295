#pragma once

class QRect;
class QString;
class QStringList;
class QWidget;

namespace platform {

// The platform operations on Qt's objects whose use the module's behaviour defines, apart from
// Calls (calls.h) so that the library of the other calls needs no Qt. Module code reaches them
// only through qtCalls(); a test installs its own implementation with ScopedCalls. Each default
// implementation forwards to the backend in platform::native.
class QtCalls
{
public:
    virtual ~QtCalls();

    // The hand-off's second way to start the launcher: native::startDetachedProcess
    // (detachedprocess.h).
    virtual bool startDetachedProcess(const QString &program, const QStringList &arguments);
    // Moving a native window without a repaint: native::moveWindow (nativewindow.h).
    virtual bool moveWindow(QWidget &widget, const QRect &frame);
};

// The implementation in use: the backend, unless a ScopedCalls installed another.
QtCalls &qtCalls();

} // namespace platform
