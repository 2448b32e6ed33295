/*
 * Builds the menu as a plain QMenu under the given parent.
 */
#include "skin/kmenu.h"

namespace skin {

KMenu::KMenu(QWidget *parent) : QMenu(parent) {}

KMenu::~KMenu() = default;

} // namespace skin
