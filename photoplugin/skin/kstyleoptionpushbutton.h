#pragma once

#include "../photoplugin_export.h"

#include <QFont>
#include <QStyleOptionButton>

namespace skin {

// The drawing parameters of a skinned push button: Qt's button record with eight values and a
// font of the skin's own.
class PHOTOPLUGIN_EXPORT KStyleOptionPushButton : public QStyleOptionButton
{
public:
    // A button record of Qt's default version and type (SO_Button) with the values 0, 0, 0, 0,
    // 0, 0, 1, 0 and the family "Microsoft YaHei" at the default size, weight and style.
    KStyleOptionPushButton();
    // A record equal to other, made as Qt makes its records: empty, then assigned.
    KStyleOptionPushButton(const KStyleOptionPushButton &other);
    // Assigns the button part as Qt does (version and type stay), then the added members.
    KStyleOptionPushButton &operator=(const KStyleOptionPushButton &other);
    ~KStyleOptionPushButton();

    int extraValue1;
    int extraValue2;
    int extraValue3;
    int extraValue4;
    int extraValue5;
    int extraValue6;
    int extraValue7;
    int extraValue8;
    QFont extraFont;
};

} // namespace skin
