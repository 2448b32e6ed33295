/*
 * Holds the two registrations behind the type id functions; only the option pointer's carries a
 * meta-object of this module, and only that one is released.
 */
#include "skin/kskinmetatypes.h"

#include "metatype/kmodulemetatype.h"

namespace skin {

namespace {

KModuleMetaType s_optionPointer(ModuleMetaTypeKind::OptionPointer, &KSkinOption::staticMetaObject);
KModuleMetaType s_linearGradient(ModuleMetaTypeKind::LinearGradient);

} // namespace

int optionPointerType()
{
    return s_optionPointer.id();
}

int linearGradientType()
{
    return s_linearGradient.id();
}

void releaseOptionMetaTypes()
{
    s_optionPointer.release();
}

} // namespace skin
