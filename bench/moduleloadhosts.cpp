/*
 * Each host here takes one measurement per process: it sets up an application object, reads the
 * clock around the work and prints one line of numbers for whoever started it. The load, parts and
 * search hosts first put the login session in the state the scenario asks for and return 3 when
 * that fails, so no figures are printed for the wrong state. The loop over /proc needs no session
 * and skips that step. Printing comes after the clock has stopped, and a return of 0 means the
 * line was written.
 */
#include "moduleloadhosts.h"

#include "benchprocesses.h"
#include "benchtiming.h"

#include "install/configcipherkey.h"
#include "install/installlocator.h"
#include "install/interactiveuser.h"
#include "install/kfileversioninfo.h"
#include "install/kproductconfig.h"
#include "install/pdfedition.h"
#include "platform/calls.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QUdpSocket>
#include <QWidget>

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace bench {

namespace {

// The application object's classes of every Qt module the module links in use, and the login
// session as asked; false (with the reason on standard error) when it cannot be had.
bool prepareHost(const char *scenario)
{
    // Naming a class from each Qt library makes this program itself need that library, so it is
    // already in the process when dlopen is timed.
    const char *const loaded[] = {QGuiApplication::staticMetaObject.className(),
                                  QWidget::staticMetaObject.className(),
                                  QUdpSocket::staticMetaObject.className()};
    std::string why;
    // Class names are never empty, so the sum only puts them to use; setLoginSession decides the
    // outcome.
    if (std::strlen(loaded[0]) + std::strlen(loaded[1]) + std::strlen(loaded[2]) == 0 ||
        !setLoginSession(std::strcmp(scenario, "session") == 0, why)) {
        std::fprintf(stderr, "%s\n", why.c_str());
        return false;
    }
    return true;
}

long long since(std::int64_t start)
{
    return static_cast<long long>(nowNanoseconds() - start);
}

} // namespace

int loadHost(int argc, char **argv, const char *library, const char *scenario, const char *binding)
{
    QCoreApplication application(argc, argv);
    if (!prepareHost(scenario))
        return 3;
    const std::int64_t start = nowNanoseconds();
    // Any word other than "lazy" binds at once.
    const int mode = std::strcmp(binding, "lazy") == 0 ? RTLD_LAZY : RTLD_NOW;
    void *handle = dlopen(library, mode | RTLD_LOCAL);
    const long long took = since(start);
    if (!handle) {
        std::fprintf(stderr, "moduleload_bench: %s\n", dlerror());
        return 1;
    }
    // An invalid variant means nobody set the property, so loading the library alone must have set
    // it for a 1 here.
    std::printf("%lld %d\n", took, application.property("photoPluginRunner").isValid() ? 1 : 0);
    return 0;
}

int partsHost(int argc, char **argv, const char *scenario)
{
    QCoreApplication application(argc, argv);
    if (!prepareHost(scenario))
        return 3;
    std::int64_t start = nowNanoseconds();
    buildConfigCipherKey();
    const long long key = since(start);
    // The edition's question loads the version library first thing; timed apart.
    start = nowNanoseconds();
    // Must come before the edition's question, or that figure would include the loading.
    const bool library = KVersionLibrary::instance().moduleHandle() != nullptr;
    const long long loaded = since(start);
    start = nowNanoseconds();
    const bool pdf = isPdfStandaloneEdition();
    const long long edition = since(start);
    start = nowNanoseconds();
    const std::u16string root = locateInstallRoot();
    const long long located = since(start);
    start = nowNanoseconds();
    const KProductConfig config(root);
    const long long configured = since(start);
    // The flag is 1 only if all three hold: a standalone PDF edition gives 0 even with the library
    // loaded and a root found.
    std::printf("%lld %lld %lld %lld %lld %d\n", key, loaded, edition, located, configured,
                library && !pdf && !root.empty() ? 1 : 0);
    return 0;
}

int searchHost(int argc, char **argv, const char *scenario)
{
    QCoreApplication application(argc, argv);
    if (!prepareHost(scenario))
        return 3;
    const std::int64_t start = nowNanoseconds();
    const platform::Handle token = findInteractiveUserToken();
    const long long took = since(start);
    if (token != platform::kInvalidHandle)
        platform::calls().closeHandle(token);
    // Closing the token left this copy of its value unchanged, so it still tells whether one was
    // found.
    std::printf("%lld %d\n", took, token != platform::kInvalidHandle ? 1 : 0);
    return 0;
}

int procLoopHost(int argc, char **argv, const char *what)
{
    QCoreApplication application(argc, argv);
    const bool link = std::strcmp(what, "link") == 0;
    const std::int64_t start = nowNanoseconds();
    const int proc = open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // closedir closes the descriptor its stream was made from, so the stream gets a duplicate and
    // proc stays usable for the relative opens below.
    DIR *listing = proc < 0 ? nullptr : fdopendir(dup(proc));
    if (!listing)
        return 1;
    int read = 0;
    // The longest suffix, "/comm", takes five of the eight extra bytes; d_name's size already
    // counts the terminator.
    char path[sizeof(dirent::d_name) + 8];
    char text[PATH_MAX];
    while (const dirent *entry = readdir(listing)) {
        // Process directories are named by number without a leading zero; this passes over ".",
        // "self" and the rest.
        if (entry->d_name[0] < '1' || entry->d_name[0] > '9')
            continue;
        if (link) {
            std::snprintf(path, sizeof path, "%s/exe", entry->d_name);
            // Kernel threads and processes of other users may refuse their link; they cost the
            // call but are not counted.
            read += readlinkat(proc, path, text, sizeof text) > 0 ? 1 : 0;
            continue;
        }
        std::snprintf(path, sizeof path, "%s/comm", entry->d_name);
        const int file = openat(proc, path, O_RDONLY | O_CLOEXEC);
        if (file >= 0) {
            // The local counter hides the system call's name, hence the leading colons.
            read += ::read(file, text, sizeof text) > 0 ? 1 : 0;
            close(file);
        }
    }
    closedir(listing);
    close(proc);
    const long long took = since(start);
    std::printf("%lld %d\n", took, read);
    return 0;
}

} // namespace bench
