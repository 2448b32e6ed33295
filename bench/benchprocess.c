/* The smallest program the benchmarks start: as the suite's launcher it exits at once, whatever
 * its arguments; with the single argument "--sleep" it waits until it is killed, or until the
 * process that started it ends (the other running processes of the module-load benchmark).
 * Plain C, so starting it costs only the exec of a small program. */
#include <signal.h>
#include <string.h>
#include <sys/prctl.h>
#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc == 2 && strcmp(argv[1], "--sleep") == 0) {
        const pid_t parent = getppid();
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent)
            return 0;
        for (;;)
            pause();
    }
    return 0;
}
