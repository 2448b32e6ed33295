#include "hostfixture.h"

#include "support/registrytool.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <windows.h>

#include <vector>

namespace {

const QString kSettingsKey = "HKCU\\Software\\torvanel\\Office\\6.0\\Common";

// The folder of this program, where the build puts the module and the probe.
QString programDirectory()
{
    std::vector<wchar_t> path(32768);
    GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
    return QFileInfo(QDir::fromNativeSeparators(QString::fromWCharArray(path.data()))).path();
}

} // namespace

void SuiteFixture::prepare()
{
    // The launcher runs in the real system directory; the setting lives in the registry of the
    // test's wine prefix, written with the system's registry tool.
    const QString root = m_directory.path();
    QDir().mkpath(root + "/My Suite/office6");
    m_launcher = root + "/My Suite/vrnlaunch.exe";
    QFile::copy(programDirectory() + "/" LAUNCHER_FILE_NAME, m_launcher);
    testsupport::runRegistryTool({"add", kSettingsKey, "/v", "InstallRoot", "/t", "REG_SZ", "/d",
                                  root + "/My Suite/office6", "/f"});
    m_prepared = true;
    expectLaunch();
}

SuiteFixture::~SuiteFixture()
{
    if (m_prepared)
        testsupport::runRegistryTool({"delete", kSettingsKey, "/v", "InstallRoot", "/f"});
}

void *loadModule()
{
    const QString module = QDir::toNativeSeparators(programDirectory() + "/photoplugin.dll");
    return LoadLibraryW(reinterpret_cast<LPCWSTR>(module.utf16()));
}

bool unloadModule(void *handle)
{
    return FreeLibrary(static_cast<HMODULE>(handle)) != FALSE;
}

std::string moduleLoadError()
{
    return "error " + std::to_string(GetLastError());
}

bool moduleMapped()
{
    return GetModuleHandleW(L"photoplugin.dll") != nullptr;
}
