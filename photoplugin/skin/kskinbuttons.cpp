/*
 * Defines three button classes that add only their own type to Qt's push and tool buttons; the
 * parent passed in owns them.
 */
#include "skin/kskinbuttons.h"

namespace skin {

KPushButton::KPushButton(QWidget *parent) : QPushButton(parent) {}

KPushButton::~KPushButton() = default;

KPushButtonEx::KPushButtonEx(QWidget *parent) : QPushButton(parent) {}

KPushButtonEx::~KPushButtonEx() = default;

KToolButton::KToolButton(QWidget *parent) : QToolButton(parent) {}

KToolButton::~KToolButton() = default;

} // namespace skin
