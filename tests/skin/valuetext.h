#pragma once

// Text forms of Qt values, so tables of expected values can be written as plain text and a
// failure shows the whole value.

#include <QLinearGradient>
#include <QMetaType>
#include <QString>

// The tests use gradient variants as a host would: declaring the type themselves.
Q_DECLARE_METATYPE(QLinearGradient)

class QColor;
class QFont;
class QGradient;
class QIcon;
class QRect;
class QStyleOption;
class QVariant;

// "#AARRGGBB", or "invalid".
QString colorText(const QColor &color);
// The kind and geometry, coordinate mode, spread and stops, for example
// "linear (0,1)-(0,0) object pad 0:#42000000 1:#00000000".
QString gradientText(const QGradient &gradient);
// "family, size N|default, weight N|default, upright|italic"; "default" where the font leaves
// the attribute to the font's defaults.
QString fontText(const QFont &font);
// "null" or "icon" with the icon's cache key (copies of one icon share it).
QString iconText(const QIcon &icon);
// "(left,top) WxH", with " null" for a null rectangle.
QString rectText(const QRect &rect);
// "version V type T".
QString versionTypeText(int version, int type);
// The record's version and type, rectangle and state, as versionTypeText and rectText.
QString styleOptionText(const QStyleOption &option);
// The text form of a colour, gradient or bool held by a variant, else its type name.
QString variantText(const QVariant &value);
