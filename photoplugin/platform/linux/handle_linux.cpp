/*
 * Keeps one process-wide, mutex-guarded table from handle values to shared objects, each tagged
 * with a kind. An object is added, found by value and kind together, and removed to close its
 * handle. closeHandle does the last for tokens and processes only.
 */
#include "platform/handle.h"
#include "platform/linux/handletable_linux.h"

#include <mutex>
#include <unordered_map>

namespace platform::native {

namespace handletable {

namespace {

struct Entry
{
    Kind kind;
    std::shared_ptr<const Object> object;
};

struct Table
{
    std::mutex mutex;
    std::unordered_map<std::uintptr_t, Entry> entries;
    std::uintptr_t next = 0x1000; // grows by 4 as Windows handles do
};

Table &table()
{
    static Table instance;
    return instance;
}

} // namespace

Object::~Object() = default;

std::uintptr_t add(Kind kind, std::shared_ptr<const Object> object)
{
    Table &t = table();
    const std::lock_guard<std::mutex> lock(t.mutex);
    const std::uintptr_t value = t.next;
    // Values run 0x1000, 0x1004, 0x1008; a closed one is not handed out again, so a stale handle
    // does not reach a newer object.
    t.next += 4;
    t.entries.emplace(value, Entry{kind, std::move(object)});
    return value;
}

std::shared_ptr<const Object> find(std::uintptr_t value, Kind kind)
{
    Table &t = table();
    const std::lock_guard<std::mutex> lock(t.mutex);
    const auto found = t.entries.find(value);
    if (found == t.entries.end() || found->second.kind != kind)
        return nullptr;
    return found->second.object;
}

bool remove(std::uintptr_t value, Kind kind)
{
    // Declared before the lock, so it is destroyed after the unlock and an object's destructor can
    // use the table without deadlock.
    std::shared_ptr<const Object> object; // destroyed outside the lock
    Table &t = table();
    const std::lock_guard<std::mutex> lock(t.mutex);
    const auto found = t.entries.find(value);
    if (found == t.entries.end() || found->second.kind != kind)
        return false;
    object = std::move(found->second.object);
    t.entries.erase(found);
    return true;
}

} // namespace handletable

formats::Win32Error closeHandle(Handle handle)
{
    const auto value = static_cast<std::uintptr_t>(handle);
    // The value does not tell its kind, so both are tried; a registry key matches neither and
    // stays open.
    return handletable::remove(value, handletable::Kind::Token) ||
                   handletable::remove(value, handletable::Kind::Process)
               ? formats::kErrorSuccess
               : formats::kErrorInvalidHandle;
}

} // namespace platform::native
