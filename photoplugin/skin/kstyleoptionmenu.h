#pragma once

#include "../photoplugin_export.h"

#include <QStyleOptionFrame>
#include <QStyleOptionMenuItem>

namespace skin {

// The drawing parameters of a skinned menu's frame: Qt's frame record with a value of the
// skin's own.
class PHOTOPLUGIN_EXPORT KStyleOptionMenuFrame : public QStyleOptionFrame
{
public:
    // A frame record of Qt's default version and type with the value 0.
    KStyleOptionMenuFrame();
    // A record equal to other, made as Qt makes its records: empty, then assigned.
    KStyleOptionMenuFrame(const KStyleOptionMenuFrame &other);
    // Assigns the frame part as Qt does (version and type stay), then the value.
    KStyleOptionMenuFrame &operator=(const KStyleOptionMenuFrame &other);
    ~KStyleOptionMenuFrame();

    int extraValue;
};

// The drawing parameters of a skinned menu item: Qt's menu item record with a value and a flag
// of the skin's own.
class PHOTOPLUGIN_EXPORT KStyleOptionMenuItem : public QStyleOptionMenuItem
{
public:
    // A menu item record of Qt's default version and type with the value 0 and the flag unset.
    KStyleOptionMenuItem();
    // A record equal to other, made as Qt makes its records: empty, then assigned.
    KStyleOptionMenuItem(const KStyleOptionMenuItem &other);
    // Assigns the menu item part as Qt does (version and type stay), then the added members.
    KStyleOptionMenuItem &operator=(const KStyleOptionMenuItem &other);
    ~KStyleOptionMenuItem();

    int extraValue;
    bool extraFlag;
};

} // namespace skin
