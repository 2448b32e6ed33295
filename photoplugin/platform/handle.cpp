/*
 * Closes owned handles through calls(), so an installed replacement sees each close.
 */
#include "platform/handle.h"

#include "platform/calls.h"

namespace platform {

UniqueHandle::~UniqueHandle()
{
    reset();
}

UniqueHandle &UniqueHandle::operator=(UniqueHandle &&other) noexcept
{
    if (this != &other)
        reset(other.release());
    return *this;
}

Handle UniqueHandle::release()
{
    const Handle handle = m_handle;
    m_handle = kNullHandle;
    return handle;
}

void UniqueHandle::reset(Handle handle)
{
    // The close's result is dropped: even after a failure the new handle takes over.
    if (*this)
        calls().closeHandle(m_handle);
    m_handle = handle;
}

} // namespace platform
