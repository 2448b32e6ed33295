/*
 * Builds and copies the style option that describes a soft shadow. The default constructor places
 * the gradients in a unit box and passes each through one helper, which adds the stops that fade
 * black to transparency. Copies start from a record of the right version and type and are then
 * filled by the assignment.
 */
#include "skin/kstyleoptionshadowborder.h"

#include <initializer_list>
#include <utility>

namespace skin {

namespace {

// Gives a default gradient its coordinate mode, its stops (position, alpha of black) in
// ascending order, and pad spread.
void prepare(QGradient &gradient, std::initializer_list<std::pair<qreal, QRgb>> stops)
{
    // The end points are given in the range 0 to 1, so they must be scaled to the painted shape;
    // read as logical coordinates, the whole fade would be one unit long.
    gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
    // Shifting moves the alpha into the top byte and leaves red, green and blue at 0: 0x42 becomes
    // 0x42000000, black at 66 of 255. An alpha must therefore fit in 8 bits.
    for (const auto &[position, alpha] : stops)
        gradient.setColorAt(position, QColor::fromRgba(alpha << 24));
    gradient.setSpread(QGradient::PadSpread);
}

} // namespace

KStyleOptionShadowBorder::KStyleOptionShadowBorder()
    : QStyleOption(Version, Type), extraValue1(0), extraValue2(10), extraReal(1.0), extraRect(),
      extraFlag1(false), extraFlag2(false), extraFlag3(false), extraFlag4(false),
      edgeGradient1(0, 1, 0, 0), edgeGradient2(0, 0, 1, 0), edgeGradient3(0, 1, 0, 0),
      edgeGradient4(1, 0, 0, 0), cornerGradient1(1, 1, 1, 1, 1), cornerGradient2(0, 1, 1, 0, 1),
      cornerGradient3(1, 0, 1, 1, 0), cornerGradient4(0, 0, 1, 0, 0), extraColor1(222, 222, 224),
      extraColor2(67, 124, 195)
{
    // Alpha holds at 0x42 over the first tenth and then falls in straight pieces; at 0.3, halfway
    // between the stops 0.1 and 0.5, it is 0x2A.
    prepare(edgeGradient1, {{0, 0x42}, {0.1, 0x42}, {0.5, 0x12}, {1, 0}});
    prepare(edgeGradient2, {{0, 0x42}, {0.1, 0x42}, {0.5, 0x12}, {1, 0}});
    prepare(edgeGradient3, {{0, 0x42}, {0.1, 0x42}, {0.6, 0x12}, {1, 0}});
    prepare(edgeGradient4, {{0, 0x42}, {0.1, 0x42}, {0.6, 0x12}, {1, 0}});
    // Each corner gradient has its centre and focal point on one corner of the unit box and radius
    // 1, so it is darkest there and reaches alpha 0 at the two neighbouring corners.
    prepare(cornerGradient1, {{0, 0x1C}, {0.6, 0x05}, {1, 0}});
    prepare(cornerGradient2, {{0, 0x1F}, {0.6, 0x05}, {1, 0}});
    prepare(cornerGradient3, {{0, 0x1F}, {0.6, 0x0A}, {1, 0}});
    prepare(cornerGradient4, {{0, 0x2F}, {0.7, 0x0A}, {1, 0}});
}

// Version and type must be given here because the assignment leaves them alone; without them a
// style could not recognise the copy.
KStyleOptionShadowBorder::KStyleOptionShadowBorder(const KStyleOptionShadowBorder &other)
    : QStyleOption(Version, Type), extraValue1(0), extraValue2(0), extraReal(0), extraFlag1(false),
      extraFlag2(false), extraFlag3(false), extraFlag4(false)
{
    *this = other;
}

KStyleOptionShadowBorder &KStyleOptionShadowBorder::operator=(const KStyleOptionShadowBorder &other)
{
    QStyleOption::operator=(other);
    extraValue1 = other.extraValue1;
    extraValue2 = other.extraValue2;
    extraReal = other.extraReal;
    extraRect = other.extraRect;
    extraFlag1 = other.extraFlag1;
    extraFlag2 = other.extraFlag2;
    extraFlag3 = other.extraFlag3;
    extraFlag4 = other.extraFlag4;
    edgeGradient1 = other.edgeGradient1;
    edgeGradient2 = other.edgeGradient2;
    edgeGradient3 = other.edgeGradient3;
    edgeGradient4 = other.edgeGradient4;
    cornerGradient1 = other.cornerGradient1;
    cornerGradient2 = other.cornerGradient2;
    cornerGradient3 = other.cornerGradient3;
    cornerGradient4 = other.cornerGradient4;
    extraColor1 = other.extraColor1;
    extraColor2 = other.extraColor2;
    return *this;
}

KStyleOptionShadowBorder::~KStyleOptionShadowBorder() = default;

} // namespace skin
