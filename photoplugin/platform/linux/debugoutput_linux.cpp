#include "platform/debugoutput.h"

#include "formats/utf.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <syslog.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace platform::native {

namespace {

// One line as syslog(3) sends it when the program has not called openlog: the priority, the
// local time, the program's name, then the text.
std::string systemLogLine(const std::string &text)
{
    static const char *const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::time_t now = std::time(nullptr);
    std::tm local = {};
    localtime_r(&now, &local);
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "<%d>%s %2d %02d:%02d:%02d ", LOG_USER | LOG_DEBUG,
                  months[local.tm_mon % 12], local.tm_mday, local.tm_hour, local.tm_min,
                  local.tm_sec);
    return stamp + std::string(program_invocation_short_name) + ": " + text;
}

// Sends the line as one datagram to the system log's socket, without waiting for a busy log
// and without a word when there is none.
void sendToSystemLog(const std::string &text)
{
    // The host may have masked out debug lines (setlogmask(0) only reads the mask).
    if (!(setlogmask(0) & LOG_MASK(LOG_DEBUG)))
        return;
    const char *path = std::getenv(kSystemLogSocketVariable);
    if (!path || !*path)
        path = "/dev/log";
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    if (std::strlen(path) >= sizeof address.sun_path)
        return;
    std::strcpy(address.sun_path, path);
    const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return;
    const std::string line = systemLogLine(text);
    sendto(fd, line.data(), line.size(), MSG_DONTWAIT | MSG_NOSIGNAL,
           reinterpret_cast<const sockaddr *>(&address), sizeof address);
    close(fd);
}

} // namespace

void writeDebugOutput(const std::u16string &text)
{
    // The text ends at its first NUL, as a C string does; errno stays as the caller left it.
    const int saved = errno;
    sendToSystemLog(formats::utf16ToUtf8(text.substr(0, text.find(u'\0'))));
    errno = saved;
    copyDebugOutputToStandardError(text);
}

} // namespace platform::native
