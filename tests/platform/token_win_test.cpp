// Impersonating the user of this session's shell: wine's explorer.exe under wine.
#include "platform/processtable.h"
#include "platform/registry.h"
#include "platform/token.h"

#include "regcases.h"
#include "reghive.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <thread>

namespace {

using namespace platform;

// The first explorer.exe of the process table, waiting a little for one to start.
std::uint32_t findShell()
{
    // Up to 50 tries with 100 ms between them, so about five seconds before giving up with 0,
    // which the caller takes as no shell.
    for (int attempt = 0; attempt < 50; ++attempt) {
        std::vector<ProcessEntry> processes;
        // A failed listing counts as a miss and is tried again. The cast works because wchar_t has
        // 16 bits on Windows, like char16_t, and the comparison ignores case.
        if (native::listProcesses(processes) == formats::kErrorSuccess)
            for (const ProcessEntry &entry : processes)
                if (_wcsicmp(reinterpret_cast<const wchar_t *>(entry.exeFile.c_str()),
                             L"explorer.exe") == 0)
                    return entry.processId;
        Sleep(100);
    }
    return 0;
}

TEST(Shell, ImpersonatingTheShellUserOpensTheirCurrentUser)
{
    const std::uint32_t shell = findShell();
    // A session without a shell is no failure of the code under test, so the test is skipped.
    if (!shell)
        GTEST_SKIP() << "no explorer.exe runs in this session";
    RegHive hive(regcases::version5("[HKEY_CURRENT_USER\\Software\\Torvanel]\n"
                                    "\"InstallRoot\"=\"E:\\\\Mine\"\n"),
                 false);
    ASSERT_TRUE(hive.ready()) << hive.error();

    std::uint32_t ownSession = 0;
    std::uint32_t shellSession = 0;
    ASSERT_EQ(native::processSessionId(native::currentProcessId(), ownSession),
              formats::kErrorSuccess);
    ASSERT_EQ(native::processSessionId(shell, shellSession), formats::kErrorSuccess);
    // The shell found by name has to belong to this session; an explorer.exe of another session
    // could run as another user.
    EXPECT_EQ(shellSession, ownSession);
    EXPECT_NE(ownSession, kNoSession);

    Handle process = kNullHandle;
    ASSERT_EQ(native::openProcess(shell, kProcessQueryInformation | kSynchronize, false, process),
              formats::kErrorSuccess);
    Handle token = kNullHandle;
    ASSERT_EQ(native::openProcessToken(
                  process, kTokenAssignPrimary | kTokenDuplicate | kTokenImpersonate | kTokenQuery,
                  token),
              formats::kErrorSuccess);
    // The token is a handle of its own and stays usable after the process handle is closed.
    native::closeHandle(process);
    Handle own = kNullHandle;
    ASSERT_EQ(native::openCurrentProcessToken(kTokenRead, own), formats::kErrorSuccess);
    Sid shellUser;
    Sid ownUser;
    ASSERT_EQ(native::tokenUser(token, shellUser), formats::kErrorSuccess);
    ASSERT_EQ(native::tokenUser(own, ownUser), formats::kErrorSuccess);
    // As both are the same user, the value written to our own current user is also the one to
    // expect while impersonating. The checks of the thread's token, not the value, show that
    // impersonation took effect.
    EXPECT_TRUE(native::equalSids(shellUser, ownUser)) << "wine runs everything as one user";

    ASSERT_EQ(native::impersonateLoggedOnUser(token), formats::kErrorSuccess);
    Handle thread = kNullHandle;
    EXPECT_EQ(native::openThreadToken(kTokenQuery, false, thread), formats::kErrorSuccess);
    native::closeHandle(thread);
    // Starts as success, so only a thread that really ran and found no token satisfies the check
    // below.
    formats::Win32Error otherThread = formats::kErrorSuccess;
    std::thread([&] {
        Handle none = kNullHandle;
        otherThread = native::openThreadToken(kTokenQuery, false, none);
    }).join();
    EXPECT_EQ(otherThread, formats::kErrorNoToken);

    RegistryHandle root = kNullRegistryHandle;
    // Opened while the thread still impersonates, so this asks for the current user of the token;
    // after revertToSelf it would ask for that of the process.
    ASSERT_EQ(native::openCurrentUserRegistry(kKeyRead, root), formats::kErrorSuccess);
    RegistryHandle key = kNullRegistryHandle;
    // The key's name goes through hive.locate first, so the path opened is the one the hive gives
    // for it.
    ASSERT_EQ(native::openRegistryKey(root, hive.locate(u"Software\\Torvanel"),
                                      kKeyRead | kKeyWow64_32Key, key),
              formats::kErrorSuccess);
    std::vector<std::uint8_t> buffer(520);
    // The room in the buffer on the way in, the number of bytes read on the way out. Cutting the
    // buffer to it lets the comparison cover the exact length as well as the text.
    std::uint32_t size = 520;
    std::uint32_t type = 0;
    EXPECT_EQ(native::queryRegistryValue(key, u"InstallRoot", buffer.data(), size, type),
              formats::kErrorSuccess);
    buffer.resize(size);
    EXPECT_EQ(buffer, regcases::sz(u"E:\\Mine"));
    native::closeRegistryKey(key);
    native::closeRegistryKey(root);

    // Has to come before the last check, which expects the thread to have no token again. The
    // token handle itself is still open then and is closed separately.
    EXPECT_EQ(native::revertToSelf(), formats::kErrorSuccess);
    Handle after = kNullHandle;
    EXPECT_EQ(native::openThreadToken(kTokenQuery, false, after), formats::kErrorNoToken);
    native::closeHandle(token);
    native::closeHandle(own);
}

} // namespace
