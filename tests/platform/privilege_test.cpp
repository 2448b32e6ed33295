// Enabling a named privilege, a contract both backends keep.
#include "platform/privilege.h"

#include <gtest/gtest.h>

using platform::native::setProcessPrivilege;

namespace {

// True means the name was known and the request accepted, not that the process holds the
// privilege.
TEST(PrivilegeTest, EnablesAndDisablesTheClockPrivilege)
{
    EXPECT_TRUE(setProcessPrivilege(u"SeSystemtimePrivilege", true));
    EXPECT_TRUE(setProcessPrivilege(u"SeSystemtimePrivilege", false));
}

TEST(PrivilegeTest, LooksTheNameUpWithoutRegardToCase)
{
    EXPECT_TRUE(setProcessPrivilege(u"sesystemtimeprivilege", true));
    EXPECT_TRUE(setProcessPrivilege(u"SESYSTEMTIMEPRIVILEGE", false));
}

// An unknown name fails for disabling as well as for enabling, and empty text counts as an unknown
// name.
TEST(PrivilegeTest, FailsOnANameThatDoesNotExist)
{
    EXPECT_FALSE(setProcessPrivilege(u"SeNoSuchPrivilege", true));
    EXPECT_FALSE(setProcessPrivilege(u"SeNoSuchPrivilege", false));
    EXPECT_FALSE(setProcessPrivilege(u"", true));
}

} // namespace
