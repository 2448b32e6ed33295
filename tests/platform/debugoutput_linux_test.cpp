// The Linux backend's lines reach the system log: a datagram socket of the test's own stands in
// for /dev/log (PHOTOPLUGIN_SYSLOG_SOCKET), and each line sent is there when the call returns.
#include "platform/debugoutput.h"

#include "scopedenv.h"
#include "tempdir.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <syslog.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

namespace {

// A datagram socket bound at a path, as a system log listens.
class LogSocket
{
public:
    explicit LogSocket(const std::string &path)
        : m_fd(socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        if (m_fd >= 0 &&
            bind(m_fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
            close(m_fd);
            m_fd = -1;
        }
    }
    ~LogSocket()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    LogSocket(const LogSocket &) = delete;
    LogSocket &operator=(const LogSocket &) = delete;

    bool isValid() const { return m_fd >= 0; }

    // The datagrams received so far, without waiting.
    std::vector<std::string> received() const
    {
        std::vector<std::string> lines;
        std::vector<char> buffer(1 << 20);
        for (ssize_t got; (got = recv(m_fd, buffer.data(), buffer.size(), MSG_DONTWAIT)) >= 0;)
            lines.emplace_back(buffer.data(), static_cast<std::size_t>(got));
        return lines;
    }

private:
    int m_fd;
};

TEST(DebugOutputLinuxTest, WritesEachLineToTheSystemLogAtDebugPriority)
{
    const TempDir dir;
    const std::string path = (dir.path() / "log").string();
    const LogSocket log(path);
    ASSERT_TRUE(log.isValid()) << std::strerror(errno);
    const ScopedEnv socket(platform::kSystemLogSocketVariable, path);

    platform::native::writeDebugOutput(u"create process failed");
    platform::native::writeDebugOutput(u"\u00e9t\u00e9 %s%n");
    platform::native::writeDebugOutput(std::u16string(u"cut\0lost", 8));
    platform::native::writeDebugOutput(std::u16string(100000, u'x'));
    const int previous = setlogmask(LOG_UPTO(LOG_INFO));
    platform::native::writeDebugOutput(u"masked out");
    setlogmask(previous);

    // "<15>" is the user facility at debug priority; then the local time as syslog(3) writes it
    // and the program's name.
    const std::string head = "<15>[A-Z][a-z]{2} [ 123][0-9] [0-2][0-9]:[0-5][0-9]:[0-6][0-9] " +
                             std::string(program_invocation_short_name) + ": ";
    const std::vector<std::string> texts = {"create process failed", "\xc3\xa9t\xc3\xa9 %s%n",
                                            "cut", std::string(100000, 'x')};
    const std::vector<std::string> lines = log.received();
    ASSERT_EQ(lines.size(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        std::smatch match;
        EXPECT_TRUE(std::regex_search(lines[i], match, std::regex("^" + head)) &&
                    match.suffix() == texts[i])
            << lines[i].substr(0, 80);
    }
}

} // namespace
