// The owners of handles close them through the seam, exactly once.
#include "platform/calls.h"

#include <gtest/gtest.h>

namespace {

using namespace platform;

// Both overrides note the handle and report success without closing anything, so made-up numbers
// can stand for handles.
class RecordingCalls : public Calls
{
public:
    formats::Win32Error closeRegistryKey(RegistryHandle key) override
    {
        closedKeys.push_back(key);
        return formats::kErrorSuccess;
    }
    formats::Win32Error closeHandle(Handle handle) override
    {
        closedHandles.push_back(handle);
        return formats::kErrorSuccess;
    }
    std::vector<RegistryHandle> closedKeys;
    std::vector<Handle> closedHandles;
};

TEST(Seam, OwnersCloseOnceThroughTheSeam)
{
    RecordingCalls recording;
    // Declared after recording and outside the inner block, so the owners' destructors run while
    // this scope still exists, and the scope ends before recording does.
    const ScopedCalls scope(recording);
    const auto key = static_cast<RegistryHandle>(0x40);
    const auto handle = static_cast<Handle>(0x44);
    {
        RegistryKey first(key);
        RegistryKey second(std::move(first));
        // A released key is no longer the owner's to close, so 0x48 must be missing from
        // closedKeys.
        RegistryKey released(static_cast<RegistryHandle>(0x48));
        EXPECT_EQ(released.release(), static_cast<RegistryHandle>(0x48));
        UniqueHandle owner(handle);
        UniqueHandle moved;
        moved = std::move(owner);
        UniqueHandle invalid(kInvalidHandle);
        EXPECT_FALSE(invalid);
        UniqueHandle replaced(static_cast<Handle>(0x4C));
        replaced.reset();
        EXPECT_FALSE(replaced);
    }
    EXPECT_EQ(recording.closedKeys, std::vector<RegistryHandle>{key});
    // reset() closes 0x4C inside the block, and moved closes 0x44 at its end, hence this order.
    EXPECT_EQ(recording.closedHandles, (std::vector<Handle>{static_cast<Handle>(0x4C), handle}));
}

} // namespace
