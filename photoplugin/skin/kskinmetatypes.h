#pragma once

// The meta types of the skin-option properties, registered once per process on first use by the
// meta-type library (see kmodulemetatype.h): "skin::KSkinOption*" (a pointer to a QObject subclass,
// which also answers to "KSkinOption*", the type name moc writes for the root's properties) and
// "QLinearGradient" (a value type whose meta-object is QGradient's). Neither is declared to
// Qt's templates here, so a host may declare QLinearGradient itself.
//
// The property system looks a property's type up by the name moc wrote; when no one has
// registered it, it asks the class's moc output, which calls qRegisterMetaType<T>()
// unqualified from inside namespace skin. The skin target's moc outputs include this header
// first, so that call finds the declarations below before Qt's templates and reaches the
// module's registrations.

#include "kskinoption.h"

#include <QLinearGradient>

#ifdef Q_MOC_RUN
// Seen by moc only (the skin target passes this header to it), so that it emits the
// registration call for the gradient property.
Q_DECLARE_METATYPE(QLinearGradient)
#endif

namespace skin {

// The ids of the two types: the module's registration, made now if no one holds the name, or
// the one someone else (the host, another copy of the module) registered.
int optionPointerType();
int linearGradientType();

// Hands the option pointer type's meta-object back when it is this copy's; called when the
// module unloads.
void releaseOptionMetaTypes();

template <typename T> int qRegisterMetaType();

template <> inline int qRegisterMetaType<KSkinOption *>()
{
    return optionPointerType();
}

template <> inline int qRegisterMetaType<QLinearGradient>()
{
    return linearGradientType();
}

} // namespace skin
