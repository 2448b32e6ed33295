// The module unloaded in each order a host may choose, by a real host: after the unload, nothing
// that Qt holds may call into the unmapped code, whatever the host kept. With two copies of the
// module (the same files at two paths, each with its meta-type library) loaded together, either
// may go first while the other stays in use.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include <algorithm>
#include <string>
#include <vector>

namespace {

struct UnloadOrder
{
    const char *name;
    bool twoCopies;
};

class ModuleUnload : public testing::TestWithParam<UnloadOrder>
{
};

// A file of the build: the Windows build names them from the test program's folder.
QString built(const char *path)
{
#ifdef _WIN32
    std::vector<wchar_t> program(32768);
    GetModuleFileNameW(nullptr, program.data(), DWORD(program.size()));
    return QFileInfo(QDir::fromNativeSeparators(QString::fromWCharArray(program.data()))).path() +
           "/" + path;
#else
    return path;
#endif
}

// The module and its meta-type library copied to directory, in the same places relative to
// each other; the copy's module path.
QString copyModule(const QString &directory)
{
    const QFileInfo module(built(MODULE_PATH));
    const QString library = module.dir().relativeFilePath(built(METATYPE_LIBRARY_PATH));
    const QString copy = directory + "/" + module.fileName();
    const QString libraryCopy = directory + "/" + library;
    if (!QDir().mkpath(QFileInfo(libraryCopy).path()) || !QFile::copy(module.filePath(), copy) ||
        !QFile::copy(built(METATYPE_LIBRARY_PATH), libraryCopy))
        return {};
    return copy;
}

TEST_P(ModuleUnload, NothingCallsIntoTheUnloadedCode)
{
    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    QStringList arguments{GetParam().name, QDir::toNativeSeparators(built(MODULE_PATH))};
    if (GetParam().twoCopies) {
        const QString copy = copyModule(directory.filePath("copy"));
        ASSERT_FALSE(copy.isEmpty());
        arguments.append(QDir::toNativeSeparators(copy));
    }
    QProcess host;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", directory.filePath("home"));
    environment.insert("XDG_CONFIG_HOME", directory.filePath("home/.config"));
    environment.insert("XDG_CONFIG_DIRS", directory.filePath("system"));
    host.setProcessEnvironment(environment);
    host.setProcessChannelMode(QProcess::MergedChannels);
    host.start(built(MODULE_UNLOAD_HOST_PATH), arguments);
    ASSERT_TRUE(host.waitForFinished(120000));
    const QByteArray output = host.readAll();
    EXPECT_EQ(host.exitStatus(), QProcess::NormalExit) << output.constData();
    EXPECT_EQ(host.exitCode(), 0) << output.constData();
    EXPECT_FALSE(output.contains("FAILED")) << output.constData();
}

INSTANTIATE_TEST_SUITE_P(
    Orders, ModuleUnload,
    testing::Values(UnloadOrder{"gradient", false}, UnloadOrder{"host-first", false},
                    UnloadOrder{"reload", false}, UnloadOrder{"first", true},
                    UnloadOrder{"second", true}, UnloadOrder{"kept-runner", false},
                    UnloadOrder{"kept-gradient", false}, UnloadOrder{"freed-id", false}),
    [](const testing::TestParamInfo<UnloadOrder> &instance) {
        std::string name = instance.param.name;
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

} // namespace
