/*
 * Construction and copying of a menu's frame record and item record. Both follow one pattern:
 * start from a default record with known values, then let the assignment bring in the base part
 * and the added members.
 */
#include "skin/kstyleoptionmenu.h"

namespace skin {

KStyleOptionMenuFrame::KStyleOptionMenuFrame() : QStyleOptionFrame(), extraValue(0) {}

KStyleOptionMenuFrame::KStyleOptionMenuFrame(const KStyleOptionMenuFrame &other)
    : QStyleOptionFrame(), extraValue(0)
{
    *this = other;
}

KStyleOptionMenuFrame &KStyleOptionMenuFrame::operator=(const KStyleOptionMenuFrame &other)
{
    QStyleOptionFrame::operator=(other);
    extraValue = other.extraValue;
    return *this;
}

KStyleOptionMenuFrame::~KStyleOptionMenuFrame() = default;

KStyleOptionMenuItem::KStyleOptionMenuItem()
    : QStyleOptionMenuItem(), extraValue(0), extraFlag(false)
{}

KStyleOptionMenuItem::KStyleOptionMenuItem(const KStyleOptionMenuItem &other)
    : QStyleOptionMenuItem(), extraValue(0), extraFlag(false)
{
    *this = other;
}

KStyleOptionMenuItem &KStyleOptionMenuItem::operator=(const KStyleOptionMenuItem &other)
{
    // A member added to the class must be added here as well; the copy constructor runs through
    // this assignment and would lose it too.
    QStyleOptionMenuItem::operator=(other);
    extraValue = other.extraValue;
    extraFlag = other.extraFlag;
    return *this;
}

KStyleOptionMenuItem::~KStyleOptionMenuItem() = default;

} // namespace skin
