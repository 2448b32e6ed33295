/*
 * Construction and copying of a combo box record, where the copy constructor leaves the work to
 * the assignment.
 */
#include "skin/kstyleoptioncombobox.h"

namespace skin {

KStyleOptionComboBox::KStyleOptionComboBox()
    : QStyleOptionComboBox(), extraIcon(), extraFont(), extraValue(1)
{}

// The starting 0 lasts only until the assignment replaces it; a record built without a source
// starts at 1.
KStyleOptionComboBox::KStyleOptionComboBox(const KStyleOptionComboBox &other)
    : QStyleOptionComboBox(), extraValue(0)
{
    *this = other;
}

KStyleOptionComboBox &KStyleOptionComboBox::operator=(const KStyleOptionComboBox &other)
{
    QStyleOptionComboBox::operator=(other);
    extraIcon = other.extraIcon;
    extraFont = other.extraFont;
    extraValue = other.extraValue;
    return *this;
}

KStyleOptionComboBox::~KStyleOptionComboBox() = default;

} // namespace skin
