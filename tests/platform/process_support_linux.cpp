#include "process_support.h"

#include "formats/cmdline.h"
#include "formats/utf.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

extern char **environ;

namespace processtest {

void setEnvironment(const char *name, const std::u16string &value)
{
    setenv(name, platform::utf16ToUtf8(value).c_str(), 1);
}

InheritableFile::InheritableFile(const std::filesystem::path &path)
    : m_path(path), m_handle(open(path.c_str(), O_RDWR | O_CREAT, 0600)) // no O_CLOEXEC
{}

InheritableFile::~InheritableFile()
{
    if (m_handle >= 0)
        close(static_cast<int>(m_handle));
}

bool InheritableFile::isOpen() const
{
    return m_handle >= 0;
}

void InheritableFile::announce() const
{
    setEnvironment("PROBE_INHERITABLE", platform::utf8ToUtf16(std::to_string(m_handle)));
    setEnvironment("PROBE_INHERITABLE_PATH", m_path.u16string());
}

bool startInheritingHandles(const std::u16string &commandLine)
{
    std::vector<std::string> arguments;
    for (const std::u16string &argument : platform::splitWindowsCommandLine(commandLine))
        arguments.push_back(platform::utf16ToUtf8(argument));
    std::vector<char *> argv;
    for (std::string &argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace processtest
