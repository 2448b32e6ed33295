/*
 * Lays out the throw-away suite in a temporary directory and points this process at it through
 * environment variables; the module helpers wrap the dl functions. Removing the temporary
 * directory is all the cleanup needed.
 */
#include "hostfixture.h"

#include <QDir>
#include <QFile>
#include <QSettings>

#include <dlfcn.h>

#include <fstream>
#include <string>

void SuiteFixture::prepare()
{
    const QString root = m_directory.path();
    QDir().mkpath(root + "/My Suite/office6");
    QDir().mkpath(root + "/config/torvanel");
    QDir().mkpath(root + "/system");
    m_launcher = root + "/My Suite/vrnlaunch.exe";
    QFile::copy(LAUNCHER_PATH, m_launcher);
    {
        // The inner scope ends the QSettings object, which writes the file out before anything
        // reads it.
        QSettings settings(root + "/config/torvanel/Office.conf", QSettings::IniFormat);
        settings.setValue("6.0/Common/InstallRoot", root + "/My Suite/office6");
    }
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(root + "/config"));
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(root + "/xdg"));
    qputenv("PHOTOPLUGIN_SYSTEM_DIR", QFile::encodeName(root + "/system"));
    expectLaunch();
}

SuiteFixture::~SuiteFixture() = default;

void *loadModule()
{
    return dlopen(MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
}

bool unloadModule(void *handle)
{
    return dlclose(handle) == 0;
}

std::string moduleLoadError()
{
    const char *error = dlerror();
    // dlerror returns null when no error is pending, and a std::string must not be built from
    // null.
    return error ? error : "";
}

bool moduleMapped()
{
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);)
        if (line.find("libphotoplugin.so") != std::string::npos)
            return true;
    return false;
}
