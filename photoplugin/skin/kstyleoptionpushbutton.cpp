/*
 * Construction and copying of a push button record. The default constructor sets the skin's
 * starting values, while the copy constructor sets neutral ones and lets the assignment replace
 * all of them.
 */
#include "skin/kstyleoptionpushbutton.h"

namespace skin {

KStyleOptionPushButton::KStyleOptionPushButton()
    : QStyleOptionButton(), extraValue1(0), extraValue2(0), extraValue3(0), extraValue4(0),
      extraValue5(0), extraValue6(0), extraValue7(1), extraValue8(0),
      extraFont(QStringLiteral("Microsoft YaHei"))
{}

// The seventh value starts at 0 here, not at its default 1, which has no effect because the
// assignment overwrites it.
KStyleOptionPushButton::KStyleOptionPushButton(const KStyleOptionPushButton &other)
    : QStyleOptionButton(), extraValue1(0), extraValue2(0), extraValue3(0), extraValue4(0),
      extraValue5(0), extraValue6(0), extraValue7(0), extraValue8(0), extraFont()
{
    *this = other;
}

KStyleOptionPushButton &KStyleOptionPushButton::operator=(const KStyleOptionPushButton &other)
{
    // Base part first, then the added members; one left out would silently stay at 0 in a copy.
    QStyleOptionButton::operator=(other);
    extraValue1 = other.extraValue1;
    extraValue2 = other.extraValue2;
    extraValue3 = other.extraValue3;
    extraValue4 = other.extraValue4;
    extraValue5 = other.extraValue5;
    extraValue6 = other.extraValue6;
    extraValue7 = other.extraValue7;
    extraValue8 = other.extraValue8;
    extraFont = other.extraFont;
    return *this;
}

KStyleOptionPushButton::~KStyleOptionPushButton() = default;

} // namespace skin
