// The Windows backend changes the privilege in the process token itself.
#include "platform/privilege.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <optional>
#include <vector>

namespace {

// Whether the process token holds the privilege enabled; nothing when it does not hold it.
std::optional<bool> enabledInToken(const wchar_t *name)
{
    LUID luid{};
    HANDLE token = nullptr;
    if (!LookupPrivilegeValueW(nullptr, name, &luid) ||
        !OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return std::nullopt;
    DWORD size = 0;
    GetTokenInformation(token, TokenPrivileges, nullptr, 0, &size);
    std::vector<unsigned char> buffer(size);
    std::optional<bool> enabled;
    if (GetTokenInformation(token, TokenPrivileges, buffer.data(), size, &size)) {
        const auto *privileges = reinterpret_cast<const TOKEN_PRIVILEGES *>(buffer.data());
        for (DWORD i = 0; i < privileges->PrivilegeCount; ++i) {
            const LUID_AND_ATTRIBUTES &entry = privileges->Privileges[i];
            if (entry.Luid.LowPart == luid.LowPart && entry.Luid.HighPart == luid.HighPart)
                enabled = (entry.Attributes & SE_PRIVILEGE_ENABLED) != 0;
        }
    }
    CloseHandle(token);
    return enabled;
}

TEST(PrivilegeWinTest, ChangesTheProcessToken)
{
    const std::optional<bool> before = enabledInToken(L"SeSystemtimePrivilege");
    if (!before)
        GTEST_SKIP() << "the process token does not hold the privilege";
    ASSERT_TRUE(platform::native::setProcessPrivilege(u"SeSystemtimePrivilege", true));
    EXPECT_EQ(enabledInToken(L"SeSystemtimePrivilege"), true);
    ASSERT_TRUE(platform::native::setProcessPrivilege(u"SeSystemtimePrivilege", false));
    EXPECT_EQ(enabledInToken(L"SeSystemtimePrivilege"), false);
    platform::native::setProcessPrivilege(u"SeSystemtimePrivilege", *before);
}

// A privilege the token does not hold is not an error (AdjustTokenPrivileges succeeds and
// assigns nothing), and nothing is added to the token.
TEST(PrivilegeWinTest, SucceedsWithoutEffectOnAPrivilegeNotHeld)
{
    if (enabledInToken(L"SeCreateTokenPrivilege"))
        GTEST_SKIP() << "the process token holds the privilege";
    EXPECT_TRUE(platform::native::setProcessPrivilege(u"SeCreateTokenPrivilege", true));
    EXPECT_EQ(enabledInToken(L"SeCreateTokenPrivilege"), std::nullopt);
}

} // namespace
