#pragma once

// The interface between the module and its meta-type library, a small library beside it that is
// loaded once and never unloaded. Qt keeps the functions a meta type was registered with for the
// life of the process and calls them for every value of the type, wherever the host keeps it;
// so the module's types are registered by that library, with its functions, once per process,
// and keep their ids however often the module (or a copy of it) is unloaded and loaded again.

#include <QMetaObject>

// The module's meta types.
enum class ModuleMetaTypeKind : int
{
    RunnerPointer,  // "KPhotoPluginRunner*", a pointer to a QObject subclass
    OptionPointer,  // "skin::KSkinOption*" (also "KSkinOption*"), a pointer to a QObject subclass
    LinearGradient, // "QLinearGradient", a value type whose meta-object is QGradient's
};

// The library's file name, without the system's suffix for libraries.
constexpr char16_t kMetaTypeLibraryName[] = u"photoplugin-metatypes";

extern "C" {

// "photoplugin_meta_type_id": the type's id. The first call in the process registers the type
// with the library's functions, or takes the registration someone else made under the name
// (the host, or another copy of the library); every later call gives the same id.
// QMetaType::UnknownType when Qt refuses the registration.
using MetaTypeIdEntry = int (*)(int kind);

// "photoplugin_meta_type_hand_over": the meta-object that a pointer type's registration names
// becomes to when it is from now (a null pointer for either stands for QObject's meta-object,
// which the registration names while no copy of the module holds it). Returns whether the
// registration names to afterwards; false for a type that is not a pointer or not registered.
using MetaTypeHandOverEntry = bool (*)(int kind, const QMetaObject *from, const QMetaObject *to);
}

constexpr char kMetaTypeIdEntryName[] = "photoplugin_meta_type_id";
constexpr char kMetaTypeHandOverEntryName[] = "photoplugin_meta_type_hand_over";
