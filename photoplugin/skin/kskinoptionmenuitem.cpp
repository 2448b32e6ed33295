/*
 * Leaves the colours to QColor's default constructor, which makes them invalid.
 */
#include "skin/kskinoptionmenuitem.h"

namespace skin {

KSkinOptionMenuItem::KSkinOptionMenuItem(QObject *parent) : KSkinOption(parent) {}

KSkinOptionMenuItem::~KSkinOptionMenuItem() = default;

} // namespace skin
