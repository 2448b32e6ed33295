// A long-lived host: many hand-offs through both ways in, then many loads and unloads of the
// module. Descriptors, memory and child processes must stay flat.
#include "hostfixture.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>
#include <QVariant>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

namespace {

SuiteFixture *g_suite = nullptr;

// Resident memory of this process, in KiB.
long residentKiB()
{
    QFile statm("/proc/self/statm");
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLong() * (sysconf(_SC_PAGESIZE) / 1024) : -1;
}

// Under AddressSanitizer freed memory is held back on purpose, so resident memory says nothing.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kMemoryIsMeaningful = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kMemoryIsMeaningful = false;
#else
constexpr bool kMemoryIsMeaningful = true;
#endif
#else
constexpr bool kMemoryIsMeaningful = true;
#endif

using EntryPointFunction = int (*)(void *, void *, const char16_t *, int);

TEST(SoakTest, ManyHandOffsThenManyReloads)
{
    void *module = loadModule();
    ASSERT_NE(module, nullptr) << dlerror();
    auto entryPoint = reinterpret_cast<EntryPointFunction>(dlsym(module, "EntryPoint"));
    ASSERT_NE(entryPoint, nullptr);
    QObject *runner = qvariant_cast<QObject *>(qApp->property("photoPluginRunner"));
    ASSERT_NE(runner, nullptr);

    const QVariantMap params{{"appId", "photo2pdf"}};
    auto handOff = [&](int i) {
        if (i % 2 == 0)
            return entryPoint(nullptr, nullptr, u"/photo2pdf \"C:\\My Pictures\\a.jpg\" -src=menu",
                              0) == 1;
        bool started = false;
        QMetaObject::invokeMethod(runner, "run", Q_RETURN_ARG(bool, started),
                                  Q_ARG(QString, "picferry"), Q_ARG(QVariantMap, params));
        return started;
    };
    for (int i = 0; i < 100; ++i) // warm-up: caches filled, allocator settled
        ASSERT_TRUE(handOff(i));
    const int descriptors = testsupport::openDescriptors();
    const long resident = residentKiB();
    for (int i = 0; i < 2000; ++i)
        ASSERT_TRUE(handOff(i)) << "hand-off " << i;
    EXPECT_EQ(testsupport::openDescriptors(), descriptors);
    if (kMemoryIsMeaningful) {
        EXPECT_LT(residentKiB() - resident, 2048) << "KiB grown over 2000 hand-offs";
    }
    ASSERT_TRUE(unloadModule(module));

    long reloadResident = 0;
    for (int cycle = 0; cycle < 100; ++cycle) {
        if (cycle == 10)
            reloadResident = residentKiB();
        module = loadModule();
        ASSERT_NE(module, nullptr) << dlerror();
        ASSERT_TRUE(qApp->property("photoPluginRunner").isValid()) << "cycle " << cycle;
        ASSERT_TRUE(unloadModule(module));
        ASSERT_FALSE(moduleMapped()) << "cycle " << cycle;
    }
    EXPECT_EQ(testsupport::openDescriptors(), descriptors);
    if (kMemoryIsMeaningful) {
        EXPECT_LT(residentKiB() - reloadResident, 4096) << "KiB grown over 90 reloads";
    }
    QThread::msleep(200);
    EXPECT_EQ(testsupport::childProcesses('Z'), 0);
}

} // namespace

int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    // Listing the tests (as CTest does to find them) needs no suite, module or application.
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    SuiteFixture suite;
    suite.prepare();
    g_suite = &suite;
    QCoreApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
