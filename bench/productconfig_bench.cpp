// Product configuration: the first question of a key (KProductConfig::value reading the files)
// and a repeated question (answered from the reader's cache), over the installation's
// cfgs/oem.ini and cfgs/product.dat of 200 entries each and its auth.dll, for each place an
// answer can come from. Also the reader's construction, which reads auth.dll's version resource.
//
// "first, changed" is a first question right after the files changed, so the platform reads
// them again, as for the first question of a process.
//
//   productconfig_bench [READERS]   first questions on READERS fresh readers per kind (default 20)
#include "benchsuite.h"
#include "benchtiming.h"

#include "install/kproductconfig.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using bench::ConfigEntry;

struct Kind
{
    ConfigEntry entry;
    const char *name;
};

const Kind Kinds[] = {
    {ConfigEntry::OemProtected, "protected in oem.ini"},
    {ConfigEntry::OemPlain, "plain in oem.ini"},
    {ConfigEntry::ProductDat, "protected in product.dat"},
    {ConfigEntry::Missing, "missing (to auth.dll)"},
};

constexpr int kRepeats = 1000000;

// Where the repeated answers go, so the loop is not optimised away.
volatile std::size_t g_sink = 0;

// Gives both configuration files modification times of their own for the given round, as a
// rewrite would, so the next read takes them as changed.
void touchConfiguration(const QString &root, int round)
{
    for (const char *file : {"/cfgs/oem.ini", "/cfgs/product.dat"}) {
        const timespec times[2] = {{1700000000 + round, 0}, {1700000000 + round, 0}};
        utimensat(AT_FDCWD, QFile::encodeName(root + QLatin1String(file)).constData(), times, 0);
    }
}

std::u16string toU16(const QString &text)
{
    return std::u16string(reinterpret_cast<const char16_t *>(text.utf16()),
                          std::size_t(text.size()));
}

} // namespace

int main(int argc, char **argv)
{
    const int readers = argc > 1 ? std::atoi(argv[1]) : 20;
    if (readers <= 0) {
        std::fprintf(stderr, "usage: productconfig_bench [READERS]\n");
        return 2;
    }
    const bench::BenchSuite suite(QStringLiteral(BENCH_PROCESS_PATH),
                                  QStringLiteral(BENCH_AUTH_DLL_PATH));
    if (!suite.isValid()) {
        std::fprintf(stderr, "productconfig_bench: cannot make the installation\n");
        return 1;
    }
    const std::u16string root = toU16(suite.root());

    std::printf("Product configuration over cfgs/oem.ini and cfgs/product.dat of 200 entries "
                "each; first questions: %d readers x 100 keys per kind\n\n",
                readers);
    std::printf("%-26s %14s %14s %15s %14s\n", "answer", "first, median", "first, 90th",
                "first, changed", "repeated");

    bench::Samples construction;
    int wrong = 0;
    for (const Kind &kind : Kinds) {
        const std::vector<std::u16string> keys = bench::BenchSuite::questions(kind.entry);
        bench::Samples first;
        for (int reader = 0; reader < readers; ++reader) {
            const std::int64_t built = bench::nowNanoseconds();
            KProductConfig config(root);
            construction.add(double(bench::nowNanoseconds() - built));
            for (std::size_t index = 0; index < keys.size(); ++index) {
                const std::int64_t start = bench::nowNanoseconds();
                const std::u16string answer = config.value(keys[index]);
                first.add(double(bench::nowNanoseconds() - start));
                if (answer != bench::BenchSuite::answer(kind.entry, int(index)))
                    ++wrong;
            }
        }

        // The same first questions when the files have just changed, so the platform reads and
        // decodes them again (the first question of a process, or after a change).
        bench::Samples cold;
        for (int reader = 0; reader < readers; ++reader) {
            touchConfiguration(suite.root(), reader);
            KProductConfig config(root);
            const std::size_t index = std::size_t(reader) % keys.size();
            const std::int64_t start = bench::nowNanoseconds();
            const std::u16string answer = config.value(keys[index]);
            cold.add(double(bench::nowNanoseconds() - start));
            if (answer != bench::BenchSuite::answer(kind.entry, int(index)))
                ++wrong;
        }

        // The same key over and over on one reader, timed as a loop: the median of five.
        KProductConfig config(root);
        const std::u16string &key = keys[keys.size() / 2];
        config.value(key);
        bench::Samples repeated;
        for (int run = 0; run < 5; ++run) {
            const std::int64_t start = bench::nowNanoseconds();
            for (int i = 0; i < kRepeats; ++i)
                g_sink = g_sink + config.value(key).size();
            const std::int64_t end = bench::nowNanoseconds();
            repeated.add(double(end - start) / kRepeats);
        }
        std::printf("%-26s %11.2f us %11.2f us %12.2f us %11.1f ns\n", kind.name,
                    first.median() / 1e3, first.quantile(0.9) / 1e3, cold.median() / 1e3,
                    repeated.median());
    }
    std::printf("\nConstruction of a reader (reads auth.dll's version resource): median %.2f us\n",
                construction.median() / 1e3);
    std::printf("Targets: a first question under 20 us, a repeated question under 200 ns.\n");
    if (wrong) {
        std::printf("%d answers differed from the files' values\n", wrong);
        return 1;
    }
    return 0;
}
