/*
 * Closes registry keys and moves their ownership, so that one object at a time is responsible for
 * a handle.
 */
#include "platform/registry.h"

#include "platform/calls.h"

namespace platform {

RegistryKey::~RegistryKey()
{
    if (m_handle != kNullRegistryHandle)
        calls().closeRegistryKey(m_handle);
}

RegistryKey &RegistryKey::operator=(RegistryKey &&other) noexcept
{
    if (this != &other) {
        // old closes the former key on leaving this block, after m_handle has the new one.
        RegistryKey old(m_handle);
        m_handle = other.release();
    }
    return *this;
}

RegistryHandle RegistryKey::release()
{
    const RegistryHandle handle = m_handle;
    m_handle = kNullRegistryHandle;
    return handle;
}

} // namespace platform
