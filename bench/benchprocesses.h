#pragma once

// Processes of the module-load benchmark: starting a program, the other running processes it
// keeps beside its hosts, and the login session of a process.
#include <QString>

#include <sys/types.h>

#include <string>
#include <vector>

namespace bench {

// Starts program with arguments; its standard output goes to output when that is not -1.
// Gives the child's id, or -1.
pid_t startProcess(const std::string &program, const std::vector<std::string> &arguments,
                   int output);

// The number of processes in /proc.
int runningProcesses();

// Sleeping copies of the benchmark's small program, the first one named as the desktop shell
// ("explorer.exe"), made in directory. Never more than kMaximum, and never so many that fewer
// than a quarter of the user's process limit stays free; they end with the object (and with
// this process, should it die first).
class OtherProcesses
{
public:
    static constexpr int kMaximum = 1000;

    OtherProcesses(const QString &program, const QString &directory, int count);
    ~OtherProcesses();
    OtherProcesses(const OtherProcesses &) = delete;
    OtherProcesses &operator=(const OtherProcesses &) = delete;

    int count() const { return int(m_children.size()); }

private:
    std::vector<pid_t> m_children;
};

// Puts the calling process into a login session of its own (wanted) or out of any, by writing
// its /proc/self/loginuid. Any process may while it has no session; leaving or replacing one
// takes the capability to control auditing, without which a process keeps the session it was
// started in. False with the reason in why when the state cannot be had.
bool setLoginSession(bool wanted, std::string &why);

} // namespace bench
