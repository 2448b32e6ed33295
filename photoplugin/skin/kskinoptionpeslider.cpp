/*
 * Leaves the colours to QColor's default constructor, which makes them invalid.
 */
#include "skin/kskinoptionpeslider.h"

namespace skin {

KSkinOptionPeSlider::KSkinOptionPeSlider(QObject *parent) : KSkinOption(parent) {}

KSkinOptionPeSlider::~KSkinOptionPeSlider() = default;

} // namespace skin
