// The Windows backend's text reaches a debugger. Without one attached, OutputDebugString raises
// the exceptions a debugger would receive (the wide one on newer Windows, the narrow one on all);
// a vectored handler sees them before the system's own handling.
#include "platform/debugoutput.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace {

constexpr DWORD kNarrowPrint = 0x40010006; // DBG_PRINTEXCEPTION_C
constexpr DWORD kWidePrint = 0x4001000A;   // DBG_PRINTEXCEPTION_WIDE_C

// Each text seen, the wide ones narrowed (the texts compared are ASCII).
std::vector<std::string> g_seen;

LONG CALLBACK recordPrint(EXCEPTION_POINTERS *exception)
{
    const EXCEPTION_RECORD &record = *exception->ExceptionRecord;
    if (record.NumberParameters < 2)
        return EXCEPTION_CONTINUE_SEARCH;
    if (record.ExceptionCode == kNarrowPrint) {
        g_seen.emplace_back(reinterpret_cast<const char *>(record.ExceptionInformation[1]));
    } else if (record.ExceptionCode == kWidePrint) {
        std::string text;
        for (const wchar_t *c = reinterpret_cast<const wchar_t *>(record.ExceptionInformation[1]);
             *c; ++c)
            text += static_cast<char>(*c);
        g_seen.push_back(text);
    }
    return EXCEPTION_CONTINUE_SEARCH;
}

TEST(DebugOutputWinTest, ReachesTheDebuggerChannel)
{
    g_seen.clear();
    void *handler = AddVectoredExceptionHandler(1, recordPrint);
    ASSERT_TRUE(handler);
    platform::native::writeDebugOutput(u"create process failed");
    RemoveVectoredExceptionHandler(handler);

    ASSERT_FALSE(g_seen.empty());
    for (const std::string &text : g_seen)
        EXPECT_EQ(text, "create process failed");
}

} // namespace
