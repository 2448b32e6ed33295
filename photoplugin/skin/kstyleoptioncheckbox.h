#pragma once

#include "../photoplugin_export.h"

#include <QIcon>
#include <QStyleOptionButton>

namespace skin {

// The drawing parameters of a skinned check box: Qt's button record with a second icon.
class PHOTOPLUGIN_EXPORT KStyleOptionCheckBox : public QStyleOptionButton
{
public:
    // A button record of Qt's default version and type (SO_Button) with a null extra icon.
    KStyleOptionCheckBox();
    // A record equal to other, made as Qt makes its records: empty, then assigned.
    KStyleOptionCheckBox(const KStyleOptionCheckBox &other);
    // Assigns the button part as Qt does (version and type stay), then the extra icon.
    KStyleOptionCheckBox &operator=(const KStyleOptionCheckBox &other);
    ~KStyleOptionCheckBox();

    QIcon extraIcon;
};

// The drawing parameters of a skinned radio button; the same members as the check box record.
class PHOTOPLUGIN_EXPORT KStyleOptionRadioButton : public QStyleOptionButton
{
public:
    // A button record of Qt's default version and type (SO_Button) with a null extra icon.
    KStyleOptionRadioButton();
    // A record equal to other, made as Qt makes its records: empty, then assigned.
    KStyleOptionRadioButton(const KStyleOptionRadioButton &other);
    // Assigns the button part as Qt does (version and type stay), then the extra icon.
    KStyleOptionRadioButton &operator=(const KStyleOptionRadioButton &other);
    ~KStyleOptionRadioButton();

    QIcon extraIcon;
};

} // namespace skin
