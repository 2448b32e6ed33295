#pragma once

#include "../photoplugin_export.h"

#include <QFont>
#include <QIcon>
#include <QStyleOptionComboBox>

namespace skin {

// The drawing parameters of a skinned combo box: Qt's combo box record with an icon, a font and
// a value of the skin's own.
class PHOTOPLUGIN_EXPORT KStyleOptionComboBox : public QStyleOptionComboBox
{
public:
    // A combo box record of Qt's default version and type with a null icon, the application's
    // default font and the value 1.
    KStyleOptionComboBox();
    // A record equal to other, made as Qt makes its records: empty, then assigned.
    KStyleOptionComboBox(const KStyleOptionComboBox &other);
    // Assigns the combo box part as Qt does (version and type stay), then the added members.
    KStyleOptionComboBox &operator=(const KStyleOptionComboBox &other);
    ~KStyleOptionComboBox();

    QIcon extraIcon;
    QFont extraFont;
    int extraValue;
};

} // namespace skin
