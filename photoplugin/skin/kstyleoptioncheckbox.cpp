/*
 * Construction and copying of two button records alike in everything but their class. Each copy
 * constructor builds a default record and then runs its own assignment, so the assignment alone
 * decides what a copy carries.
 */
#include "skin/kstyleoptioncheckbox.h"

namespace skin {

KStyleOptionCheckBox::KStyleOptionCheckBox() : QStyleOptionButton(), extraIcon() {}

KStyleOptionCheckBox::KStyleOptionCheckBox(const KStyleOptionCheckBox &other) : QStyleOptionButton()
{
    *this = other;
}

KStyleOptionCheckBox &KStyleOptionCheckBox::operator=(const KStyleOptionCheckBox &other)
{
    // The base part has to be assigned by name; otherwise the button's text, rectangle and state
    // would keep their old values.
    QStyleOptionButton::operator=(other);
    extraIcon = other.extraIcon;
    return *this;
}

KStyleOptionCheckBox::~KStyleOptionCheckBox() = default;

KStyleOptionRadioButton::KStyleOptionRadioButton() : QStyleOptionButton(), extraIcon() {}

KStyleOptionRadioButton::KStyleOptionRadioButton(const KStyleOptionRadioButton &other)
    : QStyleOptionButton()
{
    *this = other;
}

KStyleOptionRadioButton &KStyleOptionRadioButton::operator=(const KStyleOptionRadioButton &other)
{
    QStyleOptionButton::operator=(other);
    extraIcon = other.extraIcon;
    return *this;
}

KStyleOptionRadioButton::~KStyleOptionRadioButton() = default;

} // namespace skin
