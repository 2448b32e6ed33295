/*
 * Builds the push-button options and two subclasses that add no properties or defaults, so the
 * three differ only in class and in the values later set on them.
 */
#include "skin/kskinoptionpushbutton.h"

namespace skin {

KSkinOptionPushButton::KSkinOptionPushButton(QObject *parent) : KSkinOption(parent) {}

KSkinOptionPushButton::~KSkinOptionPushButton() = default;

KSkinOptionPushButtonTextLight::KSkinOptionPushButtonTextLight(QObject *parent)
    : KSkinOptionPushButton(parent)
{}

KSkinOptionPushButtonTextLight::~KSkinOptionPushButtonTextLight() = default;

KSkinOptionPushButtonTextStrong::KSkinOptionPushButtonTextStrong(QObject *parent)
    : KSkinOptionPushButton(parent)
{}

KSkinOptionPushButtonTextStrong::~KSkinOptionPushButtonTextStrong() = default;

} // namespace skin
