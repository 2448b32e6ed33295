#pragma once

#include "../photoplugin_export.h"

#include <QColor>
#include <QLinearGradient>
#include <QRadialGradient>
#include <QRect>
#include <QStyleOption>

namespace skin {

// The drawing parameters of a window's soft shadow: four edge gradients, four corner gradients
// and two colours on top of Qt's plain style option. A style recognises the record by its type.
class PHOTOPLUGIN_EXPORT KStyleOptionShadowBorder : public QStyleOption
{
public:
    enum StyleOptionType
    {
        Type = SO_CustomBase + 1
    };
    enum StyleOptionVersion
    {
        Version = 1
    };

    // A record of version 1 and type 0xF01 with the skin's default shadow: the values 0 and 10,
    // the factor 1.0, a null rectangle, unset flags, black gradients fading to transparency in
    // the painted area's coordinates, and the colours #DEDEE0 and #437CC3.
    KStyleOptionShadowBorder();
    // A record equal to other, made as Qt makes its records: empty, then assigned.
    KStyleOptionShadowBorder(const KStyleOptionShadowBorder &other);
    // Assigns the option part as Qt does (version and type stay), then every added member in
    // order, gradients with their stops.
    KStyleOptionShadowBorder &operator=(const KStyleOptionShadowBorder &other);
    ~KStyleOptionShadowBorder();

    int extraValue1;
    int extraValue2;
    double extraReal;
    QRect extraRect;
    bool extraFlag1;
    bool extraFlag2;
    bool extraFlag3;
    bool extraFlag4;
    QLinearGradient edgeGradient1;
    QLinearGradient edgeGradient2;
    QLinearGradient edgeGradient3;
    QLinearGradient edgeGradient4;
    QRadialGradient cornerGradient1;
    QRadialGradient cornerGradient2;
    QRadialGradient cornerGradient3;
    QRadialGradient cornerGradient4;
    QColor extraColor1;
    QColor extraColor2;
};

} // namespace skin
