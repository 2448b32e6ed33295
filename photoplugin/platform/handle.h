#pragma once

#include "formats/win32error.h"

#include <cstdint>

namespace platform {

// A kernel object handle (process, access token) as the system gives it; not owned. Windows:
// the HANDLE value itself. Linux: an entry of the backends' own handle table.
enum class Handle : std::uintptr_t
{
};

constexpr Handle kNullHandle = Handle{0};
// INVALID_HANDLE_VALUE: what the searches give when they find nothing.
constexpr Handle kInvalidHandle = static_cast<Handle>(~std::uintptr_t{0});

// Owns one handle and closes it through platform::calls().closeHandle when destroyed. Null and
// kInvalidHandle are "no handle" and are never closed.
class UniqueHandle
{
public:
    UniqueHandle() = default;
    explicit UniqueHandle(Handle handle) : m_handle(handle) {}
    ~UniqueHandle();
    UniqueHandle(UniqueHandle &&other) noexcept : m_handle(other.release()) {}
    UniqueHandle &operator=(UniqueHandle &&other) noexcept;
    UniqueHandle(const UniqueHandle &) = delete;
    UniqueHandle &operator=(const UniqueHandle &) = delete;

    // The handle, still owned by this object.
    Handle get() const { return m_handle; }
    // Gives up ownership: returns the handle and leaves this object empty.
    Handle release();
    // Closes the handle held (if any) and takes ownership of handle.
    void reset(Handle handle = kNullHandle);
    // True when a handle is held.
    explicit operator bool() const { return m_handle != kNullHandle && m_handle != kInvalidHandle; }

private:
    Handle m_handle = kNullHandle;
};

namespace native {

// Closes a handle of a process or token (CloseHandle). Returns kErrorInvalidHandle for null or
// for a value that is not an open handle.
formats::Win32Error closeHandle(Handle handle);

} // namespace native

} // namespace platform
