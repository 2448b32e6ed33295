#pragma once

// The value types of skin-option properties that Qt's meta-type system does not know by
// itself. Pointers to skin options need no declaration: Qt registers pointers to classes with a
// meta-object under their qualified names ("skin::KSkinOption*").

#include <QLinearGradient>
#include <QMetaType>

Q_DECLARE_METATYPE(QLinearGradient)
