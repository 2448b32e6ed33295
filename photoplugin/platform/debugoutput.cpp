#include "platform/debugoutput.h"

#include "formats/utf.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {

bool debugToStandardErrorRequested(const char *value)
{
    return value && *value && std::strcmp(value, "0") != 0;
}

std::string terminalText(const std::u16string &text)
{
    static const char16_t digits[] = u"0123456789abcdef";
    std::u16string shown;
    shown.reserve(text.size());
    for (const char16_t c : text) {
        const bool c0 = c < 0x20 || c == 0x7f;
        if (!c0 && (c < 0x80 || c > 0x9f)) {
            shown += c;
            continue;
        }
        shown += c0 ? u"\\x" : u"\\u00";
        shown += digits[c >> 4];
        shown += digits[c & 0xf];
    }
    return formats::utf16ToUtf8(shown);
}

namespace {

// Whether lines are copied: read from the environment at the first line, unless set before;
// any thread may ask first.
enum Copy : int
{
    kUnread,
    kOn,
    kOff,
};
std::atomic<int> g_copy{kUnread};

} // namespace

void setDebugOutputCopy(bool on)
{
    g_copy = on ? kOn : kOff;
}

void copyDebugOutputToStandardError(const std::u16string &text)
{
    if (!native::traceRequested())
        return;
    // One write for the whole line, so lines of several threads do not interleave.
    const std::string line = "photoplugin: " + terminalText(text) + '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

} // namespace platform

namespace platform::native {

bool traceRequested()
{
    int copy = g_copy;
    if (copy == kUnread) {
        int unread = kUnread;
        g_copy.compare_exchange_strong(
            unread,
            debugToStandardErrorRequested(std::getenv(kDebugToStandardErrorVariable)) ? kOn : kOff);
        copy = g_copy;
    }
    return copy == kOn;
}

void writeTrace(const std::u16string &text)
{
    copyDebugOutputToStandardError(text);
}

} // namespace platform::native
