// The process table and sessions, on every backend.
#include "platform/processtable.h"

#include "platform/moduleinfo.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <fstream>
#include <future>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#endif

namespace {

using namespace platform;

// Positive as a signed 32-bit id, yet far above 4194304, the highest limit Linux allows for
// process ids.
constexpr std::uint32_t kNoSuchProcess = 0x7FFFFFFC;

// The part after the last separator of either kind: "C:\bin\a.exe" gives "a.exe", and a path
// without a separator comes back whole.
std::u16string fileName(const std::u16string &path)
{
    const std::size_t separator = path.find_last_of(u"\\/");
    return separator == std::u16string::npos ? path : path.substr(separator + 1);
}

TEST(ProcessTable, OwnProcessIsListedWithItsExecutableName)
{
    std::vector<ProcessEntry> processes;
    ASSERT_EQ(native::listProcesses(processes), formats::kErrorSuccess);
    const std::uint32_t self = native::currentProcessId();
    // Counted rather than flagged, so that a process listed twice fails as well as one left out.
    int found = 0;
    for (const ProcessEntry &entry : processes) {
        if (entry.processId != self)
            continue;
        ++found;
#ifdef _WIN32
        // Longer than a Linux command name may be: the name is the executable's.
        EXPECT_EQ(entry.exeFile, fileName(native::executablePath(4096)));
#else
        // The command name: the executable's file name, cut to 15 bytes.
        EXPECT_EQ(entry.exeFile, fileName(native::executablePath(4096)).substr(0, 15));
#endif
    }
    EXPECT_EQ(found, 1);
    EXPECT_GT(processes.size(), 1u);
}

TEST(ProcessTable, OwnSession)
{
    // A marker value: if it is still there after the call, no session was written.
    std::uint32_t session = 0x12345678;
    ASSERT_EQ(native::processSessionId(native::currentProcessId(), session),
              formats::kErrorSuccess);
#ifdef _WIN32
    EXPECT_NE(session, 0x12345678u);
#else
    std::ifstream file("/proc/self/sessionid");
    // When the file cannot be opened, the extraction leaves this value alone, so the expected
    // answer is then kNoSession.
    unsigned long long expected = kNoSession;
    file >> expected;
    EXPECT_EQ(session, expected);
#endif
}

TEST(ProcessTable, NoSuchProcess)
{
    std::uint32_t session = 7;
    EXPECT_EQ(native::processSessionId(kNoSuchProcess, session), formats::kErrorInvalidParameter);
    // The failed call must leave the caller's variable as it was.
    EXPECT_EQ(session, 7u);
    Handle process = kNullHandle;
    EXPECT_EQ(native::openProcess(kNoSuchProcess, kProcessQueryInformation, false, process),
              formats::kErrorInvalidParameter);
    EXPECT_EQ(process, kNullHandle);
#ifndef _WIN32
    // A thread of a process is not a process, though /proc answers for it.
    std::promise<std::uint32_t> started;
    // Keeps the thread alive until both calls below have been made; if it ended earlier, its id
    // would merely be one that no longer exists and the checks would prove nothing about threads.
    std::promise<void> finish;
    std::thread thread([&, finished = finish.get_future()] {
        // The kernel's id of this thread, which differs from the process id because this is not
        // the main thread.
        started.set_value(static_cast<std::uint32_t>(syscall(SYS_gettid)));
        finished.wait();
    });
    const std::uint32_t threadId = started.get_future().get();
    EXPECT_EQ(native::openProcess(threadId, kProcessQueryInformation, false, process),
              formats::kErrorInvalidParameter);
    EXPECT_EQ(native::processSessionId(threadId, session), formats::kErrorInvalidParameter);
    // Must come before join, since the thread waits for it and join would otherwise never return.
    finish.set_value();
    thread.join();
#endif
}

} // namespace
