#pragma once

class QRect;
class QWidget;

namespace platform::native {

// Moves and sizes the native window of widget to frame (the window's outer rectangle, in the
// coordinates of its parent window or of the screen for a top-level window) without asking for
// a repaint; the native window is created first when the widget has none yet. Returns true when
// the window system took the request. Windows: MoveWindow with repainting off. Linux: the
// geometry of the widget's window handle, for a frameless window the same rectangle; on Windows
// too when the platform plug-in is not "windows" (its window ids are no window handles then).
bool moveWindow(QWidget &widget, const QRect &frame);

} // namespace platform::native

namespace platform {

// The same move through the geometry of the widget's window handle (Qt's own), on any system.
bool moveWindowHandle(QWidget &widget, const QRect &frame);

} // namespace platform
