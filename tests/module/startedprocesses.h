#pragma once

// What the processes this test program starts go on to start, so that a test proves that a
// request started nothing instead of waiting a while and looking. On Linux the program becomes
// the subreaper of everything started below it: a process that a descendant starts and leaves
// behind (as a hand-off leaves the launcher) comes back to the program, running or ended, when
// that descendant ends. On Windows a job holds the program and, as they inherit it, everything
// started below it, and counts each process it ever held; a console program that the test starts
// may come with a console host, so the watch first counts what such a child costs that starts
// nothing (this program, listing no test).
class StartedProcesses
{
public:
    StartedProcesses();
    ~StartedProcesses();
    StartedProcesses(const StartedProcesses &) = delete;
    StartedProcesses &operator=(const StartedProcesses &) = delete;

    // Whether the watch could begin.
    bool isWatching() const { return m_watching; }

    // Whether any process was started below this program since the watch began besides its own
    // children, console programs started as QProcess starts them, of which it started
    // ownChildren and has waited for each.
    bool startedBesides(int ownChildren) const;

private:
    bool m_watching = false;
    void *m_job = nullptr;                 // Windows: the job
    unsigned long m_startCount = 0;        // Windows: the processes the job had held at the start
    unsigned long m_processesPerChild = 0; // Windows: what one child that starts nothing costs
    int m_previousReaper = 0;              // Linux: whether the program was a subreaper before
};
