/*
 * Passes widget and frame unchanged to moveWindowHandle and returns its result.
 */
#include "platform/nativewindow.h"

namespace platform::native {

bool moveWindow(QWidget &widget, const QRect &frame)
{
    return moveWindowHandle(widget, frame);
}

} // namespace platform::native
