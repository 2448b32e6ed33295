#include "metatype/kmodulemetatype.h"

#include "platform/calls.h"

#include <QByteArray>

#include <string>

int KModuleMetaType::id()
{
    if (m_ownId != QMetaType::UnknownType)
        return m_ownId;
    const int found = QMetaType::type(m_name);
    if (found != QMetaType::UnknownType)
        return found;
    const int id = QMetaType::registerNormalizedType(QByteArray(m_name), m_destructor,
                                                     m_constructor, m_size, m_flags, m_metaObject);
    if (id < QMetaType::User)
        return QMetaType::UnknownType;
    m_ownId = id;
    if (m_alias && QMetaType::type(m_alias) == QMetaType::UnknownType)
        QMetaType::registerNormalizedTypedef(QByteArray(m_alias), id);
    return id;
}

void KModuleMetaType::withdraw()
{
    if (m_ownId == QMetaType::UnknownType)
        return;
    // Refused only when someone declared the same name after this module registered it: that
    // code holds this module's id, and Qt keeps the name.
    if (!QMetaType::unregisterType(m_ownId)) {
        std::u16string line = u"meta type stays registered after unload: ";
        for (const char *c = m_name; *c; ++c)
            line += char16_t(static_cast<unsigned char>(*c));
        platform::calls().writeDebugOutput(line);
    }
    m_ownId = QMetaType::UnknownType;
}

void destructModulePointer(void *) {}

void *constructModulePointer(void *where, const void *copy)
{
    *static_cast<void **>(where) = copy ? *static_cast<void *const *>(copy) : nullptr;
    return where;
}
