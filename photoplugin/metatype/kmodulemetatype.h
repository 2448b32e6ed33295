#pragma once

#include <QMetaType>

// A meta type that this module registers with Qt by hand, so that it can withdraw it when the
// module unloads. The functions that Qt's registry keeps for a type are called through the
// type's id for as long as the process lives; registered here they are this module's code, so
// the name must go before the code does. Qt withdraws only types registered without the
// "declared" flag that Q_DECLARE_METATYPE and the pointer-to-QObject templates set, hence the
// registration by hand; such a type must never also be declared inside the module.
//
// A name that someone else registered first (the host, or another copy of this module loaded
// from another path) is used as found and never withdrawn; its id is asked for again on every
// use, because its owner may withdraw it, after which this module registers the name itself.
//
// Instances are constant-initialised and trivially destructible, so they are ready before any
// static initialiser of the module runs and stay valid until the last static destructor.
class KModuleMetaType
{
public:
    constexpr KModuleMetaType(const char *name, QMetaType::Destructor destructor,
                              QMetaType::Constructor constructor, int size,
                              QMetaType::TypeFlags flags, const QMetaObject *metaObject,
                              const char *alias = nullptr)
        : m_name(name), m_alias(alias), m_destructor(destructor), m_constructor(constructor),
          m_size(size), m_flags(flags), m_metaObject(metaObject)
    {}

    // The type's id: this module's registration, made now when the name is free, or the one
    // registered under the name by someone else. A type registered here also answers to the
    // alias, when it has one (a second name, such as the one moc wrote for a property).
    int id();
    // Whether the type currently registered under the name is this module's registration.
    bool isOwn() const { return m_ownId != QMetaType::UnknownType; }
    // Withdraws this module's registration (name and alias) from Qt's registry; nothing when
    // the name belongs to someone else.
    void withdraw();

private:
    const char *m_name;
    const char *m_alias;
    QMetaType::Destructor m_destructor;
    QMetaType::Constructor m_constructor;
    int m_size;
    QMetaType::TypeFlags m_flags;
    const QMetaObject *m_metaObject;
    int m_ownId = QMetaType::UnknownType;
};

// The registry functions of a pointer type: a pointer is copied or set to null, and needs no
// destruction.
void destructModulePointer(void *where);
void *constructModulePointer(void *where, const void *copy);

// The registry functions of a value type T.
template <typename T> void destructModuleValue(void *where)
{
    static_cast<T *>(where)->~T();
}

template <typename T> void *constructModuleValue(void *where, const void *copy)
{
    return copy ? new (where) T(*static_cast<const T *>(copy)) : new (where) T;
}
