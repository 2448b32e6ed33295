#pragma once

// The Linux backends' handle table: what a Handle or RegistryHandle value stands for. Private to
// the Linux backends.

#include <cstdint>
#include <memory>

namespace platform::native::handletable {

enum class Kind
{
    RegistryKey,
    Token,
    Process
};

// What one handle stands for; each backend derives its own.
struct Object
{
    virtual ~Object();
};

// Adds an object and gives its new handle value: never 0, never all ones, never a predefined
// registry root. Thread-safe.
std::uintptr_t add(Kind kind, std::shared_ptr<const Object> object);

// The object of an open handle of that kind, or null. Thread-safe; the object stays alive for
// the holder of the result even when the handle is closed meanwhile.
std::shared_ptr<const Object> find(std::uintptr_t value, Kind kind);

// Closes a handle of that kind; false when there is none. Thread-safe.
bool remove(std::uintptr_t value, Kind kind);

} // namespace platform::native::handletable
