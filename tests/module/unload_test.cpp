// The module unloaded in each order a host may choose, by a real host: after the unload, nothing
// that Qt holds may call into the unmapped code. With two copies of the module (the same file at
// two paths) loaded together, either may go first while the other stays in use.
#include "support/runprogram.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

struct UnloadOrder
{
    const char *name;
    bool twoCopies;
};

class ModuleUnload : public testing::TestWithParam<UnloadOrder>
{
};

TEST_P(ModuleUnload, NothingCallsIntoTheUnloadedCode)
{
    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    const auto local = [](const QString &name) { return QFile::encodeName(name).toStdString(); };
    std::vector<std::string> argv{MODULE_UNLOAD_HOST_PATH, GetParam().name, MODULE_PATH};
    if (GetParam().twoCopies) {
        const QString copy = directory.filePath("copy/" + QFileInfo(MODULE_PATH).fileName());
        ASSERT_TRUE(QDir().mkpath(QFileInfo(copy).path()));
        ASSERT_TRUE(QFile::copy(MODULE_PATH, copy));
        argv.push_back(local(copy));
    }
    const testsupport::ProgramResult result =
        testsupport::runProgram(argv, directory.filePath("output"),
                                {{"HOME", local(directory.filePath("home"))},
                                 {"XDG_CONFIG_HOME", local(directory.filePath("home/.config"))},
                                 {"XDG_CONFIG_DIRS", local(directory.filePath("system"))}});
    EXPECT_EQ(result.status, 0) << result.output.constData();
    EXPECT_FALSE(result.output.contains("FAILED")) << result.output.constData();
}

INSTANTIATE_TEST_SUITE_P(Orders, ModuleUnload,
                         testing::Values(UnloadOrder{"gradient", false},
                                         UnloadOrder{"host-first", false},
                                         UnloadOrder{"reload", false}, UnloadOrder{"first", true},
                                         UnloadOrder{"second", true}),
                         [](const testing::TestParamInfo<UnloadOrder> &info) {
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

} // namespace
