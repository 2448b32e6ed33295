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
    for (int attempt = 0; attempt < 50; ++attempt) {
        std::vector<ProcessEntry> processes;
        if (native::listProcesses(processes) == kErrorSuccess)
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
    if (!shell)
        GTEST_SKIP() << "no explorer.exe runs in this session";
    RegHive hive(regcases::version5("[HKEY_CURRENT_USER\\Software\\Torvanel]\n"
                                    "\"InstallRoot\"=\"E:\\\\Mine\"\n"),
                 false);
    ASSERT_TRUE(hive.ready()) << hive.error();

    std::uint32_t ownSession = 0;
    std::uint32_t shellSession = 0;
    ASSERT_EQ(native::processSessionId(native::currentProcessId(), ownSession), kErrorSuccess);
    ASSERT_EQ(native::processSessionId(shell, shellSession), kErrorSuccess);
    EXPECT_EQ(shellSession, ownSession);
    EXPECT_NE(ownSession, kNoSession);

    Handle process = kNullHandle;
    ASSERT_EQ(native::openProcess(shell, kProcessQueryInformation | kSynchronize, false, process),
              kErrorSuccess);
    Handle token = kNullHandle;
    ASSERT_EQ(native::openProcessToken(
                  process, kTokenAssignPrimary | kTokenDuplicate | kTokenImpersonate | kTokenQuery,
                  token),
              kErrorSuccess);
    native::closeHandle(process);
    Handle own = kNullHandle;
    ASSERT_EQ(native::openCurrentProcessToken(kTokenRead, own), kErrorSuccess);
    Sid shellUser;
    Sid ownUser;
    ASSERT_EQ(native::tokenUser(token, shellUser), kErrorSuccess);
    ASSERT_EQ(native::tokenUser(own, ownUser), kErrorSuccess);
    EXPECT_TRUE(native::equalSids(shellUser, ownUser)) << "wine runs everything as one user";

    ASSERT_EQ(native::impersonateLoggedOnUser(token), kErrorSuccess);
    Handle thread = kNullHandle;
    EXPECT_EQ(native::openThreadToken(kTokenQuery, false, thread), kErrorSuccess);
    native::closeHandle(thread);
    Win32Error otherThread = kErrorSuccess;
    std::thread([&] {
        Handle none = kNullHandle;
        otherThread = native::openThreadToken(kTokenQuery, false, none);
    }).join();
    EXPECT_EQ(otherThread, kErrorNoToken);

    RegistryHandle root = kNullRegistryHandle;
    ASSERT_EQ(native::openCurrentUserRegistry(kKeyRead, root), kErrorSuccess);
    RegistryHandle key = kNullRegistryHandle;
    ASSERT_EQ(native::openRegistryKey(root, hive.locate(u"Software\\Torvanel"),
                                      kKeyRead | kKeyWow64_32Key, key),
              kErrorSuccess);
    std::vector<std::uint8_t> buffer(520);
    std::uint32_t size = 520;
    std::uint32_t type = 0;
    EXPECT_EQ(native::queryRegistryValue(key, u"InstallRoot", buffer.data(), size, type),
              kErrorSuccess);
    buffer.resize(size);
    EXPECT_EQ(buffer, regcases::sz(u"E:\\Mine"));
    native::closeRegistryKey(key);
    native::closeRegistryKey(root);

    EXPECT_EQ(native::revertToSelf(), kErrorSuccess);
    Handle after = kNullHandle;
    EXPECT_EQ(native::openThreadToken(kTokenQuery, false, after), kErrorNoToken);
    native::closeHandle(token);
    native::closeHandle(own);
}

} // namespace
