/*
 * Moves the widget's window directly with MoveWindow, whose final FALSE asks for no repaint;
 * winId() supplies the handle.
 */
#include "platform/nativewindow.h"

#include <QRect>
#include <QWidget>

#include <windows.h>

namespace platform::native {

bool moveWindow(QWidget &widget, const QRect &frame)
{
    const HWND window = reinterpret_cast<HWND>(widget.winId());
    return MoveWindow(window, frame.x(), frame.y(), frame.width(), frame.height(), FALSE) != FALSE;
}

} // namespace platform::native
