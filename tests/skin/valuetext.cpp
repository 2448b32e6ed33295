/*
 * Turns Qt values into short, fixed-form text so that tests can compare them as strings. The
 * larger forms are built from the smaller ones: a gradient's text uses those for points, modes,
 * spreads and colours, and a style option's uses those for version and rectangle. The variant form
 * picks a formatter by the held type. The functions share no state and can be called in any order.
 */
#include "valuetext.h"

#include <QColor>
#include <QFont>
#include <QGradient>
#include <QIcon>
#include <QRect>
#include <QStringList>
#include <QStyleOption>
#include <QVariant>

namespace {

QString pointText(const QPointF &point)
{
    return QStringLiteral("(%1,%2)").arg(point.x()).arg(point.y());
}

QString modeText(QGradient::CoordinateMode mode)
{
    // With no default label, a compiler can warn about an unlisted enumerator; a value outside the
    // enum falls through to the text below.
    switch (mode) {
    case QGradient::LogicalMode:
        return QStringLiteral("logical");
    case QGradient::StretchToDeviceMode:
        return QStringLiteral("device");
    case QGradient::ObjectBoundingMode:
        return QStringLiteral("object");
    case QGradient::ObjectMode:
        return QStringLiteral("object-mode");
    }
    return QStringLiteral("mode?");
}

QString spreadText(QGradient::Spread spread)
{
    switch (spread) {
    case QGradient::PadSpread:
        return QStringLiteral("pad");
    case QGradient::ReflectSpread:
        return QStringLiteral("reflect");
    case QGradient::RepeatSpread:
        return QStringLiteral("repeat");
    }
    return QStringLiteral("spread?");
}

} // namespace

QString colorText(const QColor &color)
{
    // An invalid colour would still be named, as black, so validity is tested first.
    return color.isValid() ? color.name(QColor::HexArgb) : QStringLiteral("invalid");
}

QString gradientText(const QGradient &gradient)
{
    QStringList parts;
    // The type must be checked before each cast, since it tells which geometry the gradient holds.
    // Other kinds show only their number: a conical gradient gives "type 2".
    switch (gradient.type()) {
    case QGradient::LinearGradient: {
        const auto &linear = static_cast<const QLinearGradient &>(gradient);
        parts << QStringLiteral("linear %1-%2")
                     .arg(pointText(linear.start()), pointText(linear.finalStop()));
        break;
    }
    case QGradient::RadialGradient: {
        const auto &radial = static_cast<const QRadialGradient &>(gradient);
        parts << QStringLiteral("radial centre %1 radius %2 focal %3 focal radius %4")
                     .arg(pointText(radial.center()))
                     .arg(radial.centerRadius())
                     .arg(pointText(radial.focalPoint()))
                     .arg(radial.focalRadius());
        break;
    }
    default:
        parts << QStringLiteral("type %1").arg(gradient.type());
    }
    parts << modeText(gradient.coordinateMode()) << spreadText(gradient.spread());
    // A gradient with no stops set reports Qt's black to white default, "0:#ff000000 1:#ffffffff".
    for (const QGradientStop &stop : gradient.stops())
        parts << QStringLiteral("%1:%2").arg(stop.first).arg(colorText(stop.second));
    return parts.join(QLatin1Char(' '));
}

QString fontText(const QFont &font)
{
    // The mask has a bit for each attribute set explicitly. Family and slant are printed without
    // consulting it.
    const uint set = font.resolve();
    // A size set in pixels prints as -1, because the font then has no point size.
    const QString size = (set & QFont::SizeResolved) ? QString::number(font.pointSizeF())
                                                     : QStringLiteral("default");
    const QString weight =
        (set & QFont::WeightResolved) ? QString::number(font.weight()) : QStringLiteral("default");
    // One arg call fills all four places, so a "%2" inside a family name is not replaced.
    return QStringLiteral("%1, size %2, weight %3, %4")
        .arg(font.family(), size, weight,
             font.italic() ? QStringLiteral("italic") : QStringLiteral("upright"));
}

QString iconText(const QIcon &icon)
{
    return icon.isNull() ? QStringLiteral("null") : QStringLiteral("icon %1").arg(icon.cacheKey());
}

QString rectText(const QRect &rect)
{
    // Null means width and height are both 0: QRect() gives "(0,0) 0x0 null".
    return QStringLiteral("(%1,%2) %3x%4%5")
        .arg(rect.left())
        .arg(rect.top())
        .arg(rect.width())
        .arg(rect.height())
        .arg(rect.isNull() ? QStringLiteral(" null") : QString());
}

QString versionTypeText(int version, int type)
{
    return QStringLiteral("version %1 type %2").arg(version).arg(type);
}

QString styleOptionText(const QStyleOption &option)
{
    // The state flags print as one decimal number: State_Enabled (1) with State_Raised (2) gives
    // 3.
    return QStringLiteral("%1 rect %2 state %3")
        .arg(versionTypeText(option.version, option.type), rectText(option.rect))
        .arg(int(option.state));
}

QString variantText(const QVariant &value)
{
    if (value.userType() == QMetaType::QColor)
        return colorText(value.value<QColor>());
    // This id is assigned at run time, so it cannot be a case label.
    if (value.userType() == qMetaTypeId<QLinearGradient>())
        return gradientText(value.value<QLinearGradient>());
    if (value.userType() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    // Values of other types are not shown, so two different ints both give "int".
    return QString::fromLatin1(value.typeName());
}
