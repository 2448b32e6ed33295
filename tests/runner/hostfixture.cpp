#include "hostfixture.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTextStream>
#include <QThread>

#include <dlfcn.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

void SuiteFixture::prepare()
{
    const QString root = m_directory.path();
    QDir().mkpath(root + "/My Suite/office6");
    QDir().mkpath(root + "/config/torvanel");
    QDir().mkpath(root + "/system");
    m_launcher = root + "/My Suite/vrnlaunch.exe";
    QFile::copy(LAUNCHER_PATH, m_launcher);
    {
        QSettings settings(root + "/config/torvanel/Office.conf", QSettings::IniFormat);
        settings.setValue("6.0/Common/InstallRoot", root + "/My Suite/office6");
    }
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(root + "/config"));
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(root + "/xdg"));
    qputenv("PHOTOPLUGIN_SYSTEM_DIR", QFile::encodeName(root + "/system"));
    expectLaunch();
}

void SuiteFixture::expectLaunch()
{
    m_record = m_directory.path() + QString("/launch-%1.record").arg(++m_records);
    qputenv("PROBE_RECORD", QFile::encodeName(m_record));
}

bool SuiteFixture::hasLaunch() const
{
    return QFile::exists(m_record);
}

QStringList SuiteFixture::waitForLaunch()
{
    for (int i = 0; i < 500 && !hasLaunch(); ++i)
        QThread::msleep(10);
    QFile file(m_record);
    QStringList arguments;
    if (!file.open(QIODevice::ReadOnly))
        return arguments;
    QTextStream in(&file);
    in.setCodec("UTF-8");
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line.startsWith("arg="))
            arguments.append(line.mid(4));
    }
    file.remove();
    return arguments;
}

void *loadModule()
{
    return dlopen(MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
}

bool unloadModule(void *handle)
{
    return dlclose(handle) == 0;
}

bool moduleMapped()
{
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);)
        if (line.find("libphotoplugin.so") != std::string::npos)
            return true;
    return false;
}
