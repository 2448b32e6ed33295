#pragma once

#include "../photoplugin_export.h"

#include <QProxyStyle>

namespace skin {

// The skin library's widget style, a proxy over a base style.
class PHOTOPLUGIN_EXPORT KSkinStyle : public QProxyStyle
{
    Q_OBJECT

public:
    // A style over baseStyle, which it takes over (null: the application's default style).
    explicit KSkinStyle(QStyle *baseStyle = nullptr);
    ~KSkinStyle() override;
};

// The extended skin style.
class PHOTOPLUGIN_EXPORT KSkinStyleEx : public KSkinStyle
{
    Q_OBJECT

public:
    // A style over baseStyle, which it takes over (null: the application's default style).
    explicit KSkinStyleEx(QStyle *baseStyle = nullptr);
    ~KSkinStyleEx() override;
};

} // namespace skin
