#pragma once

#include "metatype/metatypelibrary.h"

#include <QMetaType>

#include <atomic>

// One of the module's meta types, as this copy of the module uses it. The registration belongs
// to the meta-type library (see metatypelibrary.h), which this module loads from its own folder
// on first use and never unloads: the type keeps its id and its functions for the life of the
// process, and a value of it that a host keeps past the module's unload stays safe to copy and
// destroy.
//
// A pointer type's registration names the meta-object of the class in one loaded copy of the
// module: the first copy that uses the type while no loaded copy holds it. When that copy
// unloads (release()), the registration names QObject's meta-object until a loaded copy uses
// the type again; so it never names a meta-object of unloaded code.
//
// Instances are constant-initialised and trivially destructible, so they are ready before any
// static initialiser of the module runs and stay valid until the last static destructor.
class KModuleMetaType
{
public:
    // metaObject: this copy's meta-object of the class a pointer type points to; null for a
    // value type.
    constexpr KModuleMetaType(ModuleMetaTypeKind kind, const QMetaObject *metaObject = nullptr)
        : m_kind(kind), m_metaObject(metaObject)
    {}

    // The type's id, the same in every copy and every load of the module; UnknownType when
    // the meta-type library cannot be loaded or Qt refused the registration.
    int id();
    // Whether the registration names this copy's meta-object.
    bool holdsMetaObject() const { return m_holdsMetaObject.load(); }
    // Called when this copy unloads: a registration that names this copy's meta-object names
    // QObject's from now.
    void release();

private:
    ModuleMetaTypeKind m_kind;
    const QMetaObject *m_metaObject;
    std::atomic<int> m_id{QMetaType::UnknownType};
    std::atomic<bool> m_holdsMetaObject{false};
};
