/* The smallest program the benchmarks start: as the suite's launcher it exits at once, whatever
 * its arguments; with the single argument "--sleep" it waits until it is killed, or until the
 * process that started it ends (the other running processes of the module-load benchmark);
 * with "--chain" first it starts itself with the arguments that follow and exits (the first of
 * two chained starts, the hand-off's floor).
 * Plain C, so starting it costs only the exec of a small program. */
#include <signal.h>
#include <spawn.h>
#include <string.h>
#include <sys/prctl.h>
#include <unistd.h>

extern char **environ;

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
    if (argc >= 2 && strcmp(argv[1], "--chain") == 0) {
        pid_t child = 0;
        argv[1] = argv[0];
        return posix_spawn(&child, argv[0], NULL, NULL, argv + 1, environ) == 0 ? 0 : 1;
    }
    return 0;
}
