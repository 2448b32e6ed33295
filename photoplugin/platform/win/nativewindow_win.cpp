#include "platform/nativewindow.h"

#include <QGuiApplication>
#include <QRect>
#include <QWidget>

#include <windows.h>

namespace platform::native {

bool moveWindow(QWidget &widget, const QRect &frame)
{
    // Only the windows platform plug-in's window ids are window handles; under another one
    // (offscreen, minimal) the window is moved through Qt.
    if (QGuiApplication::platformName() != QLatin1String("windows"))
        return moveWindowHandle(widget, frame);
    const HWND window = reinterpret_cast<HWND>(widget.winId());
    return MoveWindow(window, frame.x(), frame.y(), frame.width(), frame.height(), FALSE) != FALSE;
}

} // namespace platform::native
