// A host without an application object at load time: loading raises nothing and publishes
// nothing, not even once an application object exists later.
#include "hostfixture.h"

#include <QCoreApplication>
#include <QVariant>

#include <gtest/gtest.h>

namespace {

TEST(RunnerNoApplicationTest, LoadsQuietlyAndPublishesNothing)
{
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    void *module = loadModule();
    ASSERT_NE(module, nullptr) << moduleLoadError();
    int argc = 1;
    char name[] = "host";
    char *argv[] = {name, nullptr};
    {
        QCoreApplication application(argc, argv);
        EXPECT_FALSE(application.property("photoPluginRunner").isValid());
    }
    EXPECT_TRUE(unloadModule(module));
    EXPECT_FALSE(moduleMapped());
    // Loading and unloading again without an application object stays quiet.
    module = loadModule();
    ASSERT_NE(module, nullptr) << moduleLoadError();
    EXPECT_TRUE(unloadModule(module));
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
    return RUN_ALL_TESTS();
}
