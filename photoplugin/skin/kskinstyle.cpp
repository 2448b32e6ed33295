/*
 * Both styles only hand the base style down to QProxyStyle, the extended one by way of KSkinStyle.
 */
#include "skin/kskinstyle.h"

namespace skin {

KSkinStyle::KSkinStyle(QStyle *baseStyle) : QProxyStyle(baseStyle) {}

KSkinStyle::~KSkinStyle() = default;

KSkinStyleEx::KSkinStyleEx(QStyle *baseStyle) : KSkinStyle(baseStyle) {}

KSkinStyleEx::~KSkinStyleEx() = default;

} // namespace skin
