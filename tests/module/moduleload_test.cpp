// The module loaded and unloaded by a host that does nothing else, with a full installation of
// the suite found through the registry files and with no installation at all. The module's
// start-up (runner, cipher key, locator, product configuration) must neither fail nor print,
// and its unloading must free what it loaded.
#include "hostrun.h"
#include "support/writefile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class ModuleLoad : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_directory.isValid()); }

    QString path(const QString &name) const { return m_directory.filePath(name); }

    void write(const QString &name, const QByteArray &bytes)
    {
        testsupport::writeFile(path(name), bytes);
    }

    // Loads and unloads the module in a fresh host whose settings and registry files are the
    // test's own.
    HostRun loadAndUnload()
    {
        const auto local = [](const QString &name) {
            return QFile::encodeName(name).toStdString();
        };
        return runHost({MODULE_LOAD_HOST_PATH, MODULE_PATH}, path("output"),
                       {{"HOME", local(path("home"))},
                        {"XDG_CONFIG_HOME", local(path("home/.config"))},
                        {"XDG_CONFIG_DIRS", local(path("system"))}});
    }

    QTemporaryDir m_directory;
};

const QByteArray kLoadedAndFreed = "loaded: version library mapped\n"
                                   "unloaded: version library not mapped\n";

TEST_F(ModuleLoad, WithoutAnInstallation)
{
    const HostRun result = loadAndUnload();
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, kLoadedAndFreed);
}

TEST_F(ModuleLoad, WithAFullInstallationInTheRegistry)
{
    QFile authDll(AUTH_DLL_PATH);
    ASSERT_TRUE(authDll.open(QIODevice::ReadOnly));
    write("Suite/office6/auth.dll", authDll.readAll());
    write("Suite/office6/vrnlite.dll", "");
    write("Suite/office6/cfgs/oem.ini", "[Support]\r\nJUXPDFStandalone=false\r\n");
    write("Suite/office6/cfgs/product.dat", "[Support]\r\n");
    write("system/photoplugin/HKEY_LOCAL_MACHINE.reg",
          "Windows Registry Editor Version 5.00\r\n\r\n"
          "[HKEY_LOCAL_MACHINE\\Software\\Wow6432Node\\Torvanel\\Office\\6.0\\Common]\r\n"
          "\"InstallRoot\"=\"" +
              QFile::encodeName(path("Suite")).replace("\\", "\\\\") + "\"\r\n");
    const HostRun result = loadAndUnload();
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, kLoadedAndFreed);
}

} // namespace
