/*
 * A plain QWidget whose constructor does nothing but pass on the parent.
 */
#include "skin/ksmainwindow.h"

namespace skin {

KSMainWindow::KSMainWindow(QWidget *parent) : QWidget(parent) {}

KSMainWindow::~KSMainWindow() = default;

} // namespace skin
