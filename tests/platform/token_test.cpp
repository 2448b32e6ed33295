// Tokens, users and impersonation, on every backend.
#include "platform/token.h"

#include "platform/processtable.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace platform;

constexpr std::uint32_t kShellTokenAccess =
    kTokenAssignPrimary | kTokenDuplicate | kTokenImpersonate | kTokenQuery;

// Uses EXPECT because the ASSERT macros return without a value and so cannot stand in a function
// that returns a Sid.
Sid userOf(Handle token)
{
    Sid user;
    EXPECT_EQ(native::tokenUser(token, user), formats::kErrorSuccess);
    return user;
}

// Tells whether the calling thread impersonates: success if it has a token, kErrorNoToken if not.
// The token is closed at once, so callers have only the error to look at.
formats::Win32Error threadTokenError()
{
    Handle token = kNullHandle;
    const formats::Win32Error error = native::openThreadToken(kTokenQuery, false, token);
    if (error == formats::kErrorSuccess)
        native::closeHandle(token);
    return error;
}

TEST(Token, OwnProcessByIdHasTheProcessUser)
{
    Handle own = kNullHandle;
    ASSERT_EQ(native::openCurrentProcessToken(kTokenRead, own), formats::kErrorSuccess);
    Handle process = kNullHandle;
    ASSERT_EQ(native::openProcess(native::currentProcessId(),
                                  kProcessQueryInformation | kSynchronize, false, process),
              formats::kErrorSuccess);
    Handle byId = kNullHandle;
    // The same process reached by its id must name the same user as the token opened directly.
    ASSERT_EQ(native::openProcessToken(process, kShellTokenAccess, byId), formats::kErrorSuccess);
    const Sid a = userOf(own);
    const Sid b = userOf(byId);
    EXPECT_TRUE(native::equalSids(a, b));
    EXPECT_TRUE(native::equalSids(a, a));
    EXPECT_FALSE(native::equalSids(a, Sid()));
    // Equal bytes are not enough: both sides must be well-formed SIDs, so these two, like the
    // empty one above, compare as unequal.
    EXPECT_FALSE(native::equalSids(Sid{1, 2, 3}, Sid{1, 2, 3})) << "not a SID";
    Sid other = a;
    // Changes the last sub-authority but neither the length nor the header, so only the comparison
    // of contents can tell the two apart.
    other.back() ^= 1;
    EXPECT_FALSE(native::equalSids(a, other));
    EXPECT_EQ(native::closeHandle(byId), formats::kErrorSuccess);
    EXPECT_EQ(native::closeHandle(process), formats::kErrorSuccess);
    EXPECT_EQ(native::closeHandle(own), formats::kErrorSuccess);
}

TEST(Token, ImpersonationIsPerThreadAndRevertEndsIt)
{
    // The thread must start without a token, or the checks below would prove nothing.
    ASSERT_EQ(threadTokenError(), formats::kErrorNoToken);
    Handle own = kNullHandle;
    ASSERT_EQ(native::openCurrentProcessToken(kShellTokenAccess, own), formats::kErrorSuccess);
    ASSERT_EQ(native::impersonateLoggedOnUser(own), formats::kErrorSuccess);

    Handle thread = kNullHandle;
    ASSERT_EQ(native::openThreadToken(kTokenQuery, false, thread), formats::kErrorSuccess);
    EXPECT_TRUE(native::equalSids(userOf(thread), userOf(own)));
    native::closeHandle(thread);
    // Starts as success, so the expectation holds only if the other thread ran and found no token.
    formats::Win32Error otherThread = formats::kErrorSuccess;
    std::thread([&] { otherThread = threadTokenError(); }).join();
    EXPECT_EQ(otherThread, formats::kErrorNoToken);

    EXPECT_EQ(native::revertToSelf(), formats::kErrorSuccess);
    EXPECT_EQ(threadTokenError(), formats::kErrorNoToken);
    EXPECT_EQ(native::revertToSelf(), formats::kErrorSuccess) << "reverting twice is harmless";
    native::closeHandle(own);
}

TEST(Token, BadHandles)
{
    Sid user;
    EXPECT_EQ(native::impersonateLoggedOnUser(kNullHandle), formats::kErrorInvalidHandle);
    EXPECT_EQ(native::closeHandle(kNullHandle), formats::kErrorInvalidHandle);
    EXPECT_NE(native::tokenUser(kNullHandle, user), formats::kErrorSuccess);
    EXPECT_TRUE(user.empty());
    // The refused impersonation must not have left a token on the thread.
    EXPECT_EQ(threadTokenError(), formats::kErrorNoToken);
}

} // namespace
