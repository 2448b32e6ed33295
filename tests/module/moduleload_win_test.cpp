// The module loaded and unloaded by a host that does nothing else, under wine: the locator and
// the edition test at load read wine's registry (both scopes, the 32-bit view) and its process
// list (wine's explorer.exe is the shell), with a full installation beside a copied host, with
// the stand-alone PDF edition's configuration beside it, and with no installation at all. The
// start-up must neither fail nor print, and the module must be gone after unloading.
#include "support/registrytool.h"
#include "support/writefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <windows.h>

#include <vector>

namespace {

QString programDirectory()
{
    std::vector<wchar_t> path(32768);
    GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
    return QFileInfo(QDir::fromNativeSeparators(QString::fromWCharArray(path.data()))).path();
}

const QStringList kKeys = {"HKCU\\Software\\Torvanel\\Office\\6.0\\Common",
                           "HKLM\\Software\\Torvanel\\Office\\6.0\\Common",
                           "HKCU\\Software\\Torvanel\\PDF\\Common",
                           "HKLM\\Software\\Torvanel\\PDF\\Common"};

class ModuleLoadWin : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_directory.isValid());
        removeValues();
    }
    void TearDown() override { removeValues(); }

    static void removeValues()
    {
        for (const QString &key : kKeys)
            testsupport::runRegistryTool({"delete", key, "/v", "InstallRoot", "/f"});
    }

    // Writes "InstallRoot" with the 32-bit registry tool (this program is 32-bit too).
    static void setInstallRoot(const QString &key, const QString &value)
    {
        ASSERT_EQ(testsupport::runRegistryTool({"add", key, "/v", "InstallRoot", "/t", "REG_SZ",
                                                "/d", QDir::toNativeSeparators(value), "/f"}),
                  0);
    }

    QString path(const QString &name) const { return m_directory.filePath(name); }

    void write(const QString &name, const QByteArray &bytes)
    {
        testsupport::writeFile(path(name), bytes);
    }

    // Copies the host into folder and has it load and unload the built module; its output, or
    // its exit status when that is not 0.
    QByteArray loadAndUnloadFrom(const QString &folder)
    {
        QDir().mkpath(path(folder));
        const QString host = path(folder + "/" HOST_FILE_NAME);
        QFile::remove(host);
        EXPECT_TRUE(QFile::copy(programDirectory() + "/" HOST_FILE_NAME, host));
        QProcess process;
        process.start(host, {QDir::toNativeSeparators(programDirectory() + "/photoplugin.dll")});
        if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit)
            return "did not end";
        if (process.exitCode() != 0)
            return "status " + QByteArray::number(process.exitCode());
        return process.readAllStandardOutput().replace("\r\n", "\n");
    }

    QTemporaryDir m_directory;
};

const QByteArray kLoadedAndFreed = "loaded: module mapped\nunloaded: module not mapped\n";

TEST_F(ModuleLoadWin, WithoutAnInstallation)
{
    EXPECT_EQ(loadAndUnloadFrom("bare"), kLoadedAndFreed);
}

TEST_F(ModuleLoadWin, WithAFullInstallationInBothScopesAndTheMarker)
{
    QFile authDll(programDirectory() + "/" AUTH_DLL_FROM_BIN);
    ASSERT_TRUE(authDll.open(QIODevice::ReadOnly));
    write("Suite/office6/auth.dll", authDll.readAll());
    write("Suite/office6/vrnlite.dll", "");
    write("Suite/office6/cfgs/oem.ini", "[Support]\r\nJUXPDFStandalone=false\r\n");
    write("Suite/office6/cfgs/product.dat", "[Support]\r\n");
    setInstallRoot(kKeys[0], path("Suite"));
    setInstallRoot(kKeys[1], path("Machine Suite"));
    EXPECT_EQ(loadAndUnloadFrom("Suite/office6"), kLoadedAndFreed);
    // Without the marker the registry's root counts.
    QFile::remove(path("Suite/office6/vrnlite.dll"));
    EXPECT_EQ(loadAndUnloadFrom("Suite/office6"), kLoadedAndFreed);
}

TEST_F(ModuleLoadWin, WithThePdfEditionsConfigurationBesideTheHost)
{
    write("Pdf/cfgs/oem.ini", "[Support]\r\nJUXPDFStandalone=TRUE\r\n");
    setInstallRoot(kKeys[3], path("Pdf Suite"));
    EXPECT_EQ(loadAndUnloadFrom("Pdf"), kLoadedAndFreed);
}

} // namespace
