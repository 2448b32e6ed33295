#include "skin/kskinmetatypes.h"

#include "metatype/kmodulemetatype.h"

namespace skin {

namespace {

KModuleMetaType s_optionPointer("skin::KSkinOption*", destructModulePointer, constructModulePointer,
                                int(sizeof(KSkinOption *)),
                                QMetaType::MovableType | QMetaType::PointerToQObject,
                                &KSkinOption::staticMetaObject, "KSkinOption*");

KModuleMetaType
    s_linearGradient("QLinearGradient", destructModuleValue<QLinearGradient>,
                     constructModuleValue<QLinearGradient>, int(sizeof(QLinearGradient)),
                     QMetaType::TypeFlags(QtPrivate::QMetaTypeTypeFlags<QLinearGradient>::Flags),
                     &QGradient::staticMetaObject);

} // namespace

int optionPointerType()
{
    return s_optionPointer.id();
}

int linearGradientType()
{
    return s_linearGradient.id();
}

void withdrawOptionMetaTypes()
{
    s_optionPointer.withdraw();
    s_linearGradient.withdraw();
}

} // namespace skin
