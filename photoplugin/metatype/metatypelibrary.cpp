// The meta-type library: the registrations of the module's meta types and the functions Qt calls
// for their values. It is never unloaded, so whatever Qt keeps for these types stays mapped.
#include "metatype/metatypelibrary.h"

#include <QByteArray>
#include <QLinearGradient>
#include <QMetaType>
#include <QObject>

#include <mutex>
#include <new>

#ifdef _WIN32
#define PHOTOPLUGIN_METATYPES_EXPORT __declspec(dllexport)
#else
#define PHOTOPLUGIN_METATYPES_EXPORT __attribute__((visibility("default")))
#endif

namespace {

// A pointer is copied or set to null, and needs no destruction.
void destructPointer(void *) {}

void *constructPointer(void *where, const void *copy)
{
    *static_cast<void **>(where) = copy ? *static_cast<void *const *>(copy) : nullptr;
    return where;
}

template <typename T> void destructValue(void *where)
{
    static_cast<T *>(where)->~T();
}

template <typename T> void *constructValue(void *where, const void *copy)
{
    return copy ? new (where) T(*static_cast<const T *>(copy)) : new (where) T;
}

struct Registration
{
    const char *name;
    const char *alias; // a second name (such as the one moc wrote for a property), or null
    QMetaType::Destructor destructor;
    QMetaType::Constructor constructor;
    int size;
    QMetaType::TypeFlags flags;
    const QMetaObject *metaObject;
};

constexpr int kKinds = 3;

const Registration &registration(int kind)
{
    static const QMetaType::TypeFlags pointerFlags =
        QMetaType::MovableType | QMetaType::PointerToQObject;
    static const Registration registrations[kKinds] = {
        {"KPhotoPluginRunner*", nullptr, destructPointer, constructPointer, int(sizeof(void *)),
         pointerFlags, &QObject::staticMetaObject},
        {"skin::KSkinOption*", "KSkinOption*", destructPointer, constructPointer,
         int(sizeof(void *)), pointerFlags, &QObject::staticMetaObject},
        {"QLinearGradient", nullptr, destructValue<QLinearGradient>,
         constructValue<QLinearGradient>, int(sizeof(QLinearGradient)),
         QMetaType::TypeFlags(QtPrivate::QMetaTypeTypeFlags<QLinearGradient>::Flags),
         &QGradient::staticMetaObject},
    };
    return registrations[kind];
}

bool isPointer(int kind)
{
    return kind == int(ModuleMetaTypeKind::RunnerPointer) ||
           kind == int(ModuleMetaTypeKind::OptionPointer);
}

std::mutex g_lock;
int g_ids[kKinds] = {}; // QMetaType::UnknownType (0) until registered

int registerType(const Registration &type)
{
    const int found = QMetaType::type(type.name);
    if (found != QMetaType::UnknownType)
        return found;
    const int id =
        QMetaType::registerNormalizedType(QByteArray(type.name), type.destructor, type.constructor,
                                          type.size, type.flags, type.metaObject);
    if (id < QMetaType::User)
        return QMetaType::UnknownType;
    if (type.alias && QMetaType::type(type.alias) == QMetaType::UnknownType)
        QMetaType::registerNormalizedTypedef(QByteArray(type.alias), id);
    return id;
}

} // namespace

extern "C" PHOTOPLUGIN_METATYPES_EXPORT int photoplugin_meta_type_id(int kind)
{
    if (kind < 0 || kind >= kKinds)
        return QMetaType::UnknownType;
    const std::lock_guard<std::mutex> lock(g_lock);
    if (g_ids[kind] == QMetaType::UnknownType)
        g_ids[kind] = registerType(registration(kind));
    return g_ids[kind];
}

extern "C" PHOTOPLUGIN_METATYPES_EXPORT bool
photoplugin_meta_type_hand_over(int kind, const QMetaObject *from, const QMetaObject *to)
{
    if (!isPointer(kind))
        return false;
    from = from ? from : &QObject::staticMetaObject;
    to = to ? to : &QObject::staticMetaObject;
    const std::lock_guard<std::mutex> lock(g_lock);
    const int id = g_ids[kind];
    if (id == QMetaType::UnknownType)
        return false;
    if (QMetaType::metaObjectForType(id) == from && from != to) {
        // Qt gives a registered name the meta-object of a new registration whose flags differ
        // from the stored ones, and adds the flags given to the stored ones. The flags of the
        // pointer without MovableType therefore change the meta-object and nothing else.
        QMetaType::registerNormalizedType(
            QByteArray(QMetaType::typeName(id)), registration(kind).destructor,
            registration(kind).constructor, int(sizeof(void *)), QMetaType::PointerToQObject, to);
    }
    return QMetaType::metaObjectForType(id) == to;
}
