#include "platform/nativewindow.h"

#include <QRect>
#include <QWidget>
#include <QWindow>

namespace platform {

bool moveWindowHandle(QWidget &widget, const QRect &frame)
{
    // winId() creates the native window, as a window handle exists on Windows from the start.
    widget.winId();
    QWindow *window = widget.windowHandle();
    if (!window)
        return false;
    // Only the window moves: the window system resizes and moves the widget after it, and the
    // widget repaints when it is exposed, as after MoveWindow without repainting.
    window->setGeometry(frame);
    return true;
}

} // namespace platform
