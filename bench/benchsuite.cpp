/*
 * Writes a throwaway suite installation whose whole content is computed from entry indexes. The
 * constructor copies the two programs and then writes the configuration files, the settings and
 * the registry hives, stopping at the first failure. nameOf(), valueOf() and sectionOf() serve
 * both the writers and the static questions() and answer(), so the expected answers are recomputed
 * without reading a file; a change to the numbering has to reach both sides. exportEnvironment()
 * then points this process, and the children that inherit its environment, at the result.
 */
#include "benchsuite.h"

#include "install/configcipherkey.h"
#include "install/protectedvalue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <cstdlib>

namespace bench {

namespace {

// The position matters: an entry belongs to the section at its index modulo 4, and iniFile() walks
// the sections in the same order.
const char *const kSections[] = {"Setup", "Support", "Features", "Oem"};
constexpr int kEntries = 200;

QString sectionOf(int index)
{
    return QString::fromLatin1(kSections[index % 4]);
}

// The index is padded to three digits: "Entry" and 7 give "Entry007".
QString nameOf(const char *stem, int index)
{
    return QStringLiteral("%1%2").arg(QLatin1String(stem)).arg(index, 3, 10, QLatin1Char('0'));
}

// The text repeats stem, index and section, so a wrong hit shows: "Entry" and 5 give "Torvanel
// Office Entry 005 of Support".
QString valueOf(const char *stem, int index)
{
    return QStringLiteral("Torvanel Office %1 %2 of %3")
        .arg(QLatin1String(stem))
        .arg(index, 3, 10, QLatin1Char('0'))
        .arg(sectionOf(index));
}

QString protectedForm(const QString &text)
{
    return QString::fromStdString(encodeProtectedValue(text.toStdString()));
}

std::u16string toU16(const QString &text)
{
    return std::u16string(reinterpret_cast<const char16_t *>(text.utf16()),
                          std::size_t(text.size()));
}

bool writeFile(const QString &path, const QByteArray &content)
{
    // The result of mkpath is not checked here, since a missing directory makes the open below
    // fail.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// An INI file of kEntries entries "stemNNN", grouped by section; the entries for which
// isProtected holds are written in the protected form, name and value.
QByteArray iniFile(const char *stem, bool (*isProtected)(int))
{
    QByteArray content;
    for (int section = 0; section < 4; ++section) {
        content += '[' + QByteArray(kSections[section]) + "]\r\n";
        // Starting at the section's number and stepping by 4 visits the indexes sectionOf()
        // assigns to it: Support gets 1, 5, 9 up to 197, 50 entries in all.
        for (int index = section; index < kEntries; index += 4) {
            QString name = nameOf(stem, index);
            QString value = valueOf(stem, index);
            if (isProtected(index)) {
                // Name and value are encoded separately, and the section header and the equals
                // sign stay plain, so the file keeps its INI structure.
                name = protectedForm(name);
                value = protectedForm(value);
            }
            content += name.toUtf8() + '=' + value.toUtf8() + "\r\n";
        }
        content += "\r\n";
    }
    return content;
}

// One .reg value line: "name"="text", with backslashes and quotes escaped.
QByteArray regString(const QString &name, const QString &text)
{
    QString escaped = text;
    // Backslashes go first; in the other order the backslash added before a quote would itself be
    // doubled. The name is written as it is, so it must hold neither character.
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    escaped.replace(QLatin1Char('"'), QLatin1String("\\\""));
    return '"' + name.toUtf8() + "\"=\"" + escaped.toUtf8() + "\"\r\n";
}

// A section of count filler values, as a suite keeps recent files and options.
QByteArray fillerKey(const QString &path, const char *stem, int count)
{
    QByteArray content = '[' + path.toUtf8() + "]\r\n";
    for (int index = 0; index < count; ++index)
        content += regString(
            nameOf(stem, index),
            QStringLiteral("C:\\Users\\Public\\Documents\\%1.docx").arg(nameOf(stem, index)));
    // A quarter as many numeric values follow, in the eight hex digits of a .reg dword: a count of
    // 60 adds 15 flags, the last one 0000000e.
    for (int index = 0; index < count / 4; ++index)
        content += '"' + nameOf("Flag", index).toUtf8() +
                   "\"=dword:" + QByteArray::number(index, 16).rightJustified(8, '0') + "\r\n";
    return content + "\r\n";
}

} // namespace

BenchSuite::BenchSuite(const QString &launcherProgram, const QString &authDll)
{
    // Without a temporary directory nothing is written and m_valid stays false.
    if (!m_directory.isValid())
        return;
    // Comes before writeConfiguration(), which encodes the protected entries.
    buildConfigCipherKey();
    // root() lies inside "Bench Suite", so this also makes the launcher's directory; QFile::copy
    // creates none.
    QDir().mkpath(root());
    QFile::remove(launcher());
    m_valid = QFile::copy(launcherProgram, launcher()) &&
              QFile::copy(authDll, root() + QStringLiteral("/auth.dll")) && writeConfiguration() &&
              writeSettings() && writeHives();
}

QString BenchSuite::root() const
{
    return base() + QStringLiteral("/Bench Suite/office6");
}

QString BenchSuite::launcher() const
{
    return base() + QStringLiteral("/Bench Suite/vrnlaunch.exe");
}

QString BenchSuite::configHome() const
{
    return base() + QStringLiteral("/config");
}

QString BenchSuite::systemConfig() const
{
    return base() + QStringLiteral("/system-config");
}

// Replaces values already set, for the whole process. They stay set after the object is gone, when
// the directories they name no longer exist, so the suite has to outlive their use.
void BenchSuite::exportEnvironment() const
{
    setenv("XDG_CONFIG_HOME", QFile::encodeName(configHome()).constData(), 1);
    setenv("XDG_CONFIG_DIRS", QFile::encodeName(systemConfig()).constData(), 1);
}

// Even indexes are the protected entries of oem.ini and odd ones the plain entries, as
// writeConfiguration() lays them out. Position 3 asks for "Features/Entry006" as OemProtected and
// for "Oem/Entry007" as OemPlain.
std::vector<std::u16string> BenchSuite::questions(ConfigEntry kind)
{
    std::vector<std::u16string> keys;
    for (int index = 0; index < 100; ++index) {
        switch (kind) {
        case ConfigEntry::OemProtected:
            keys.push_back(toU16(sectionOf(2 * index) + '/' + nameOf("Entry", 2 * index)));
            break;
        case ConfigEntry::OemPlain:
            keys.push_back(toU16(sectionOf(2 * index + 1) + '/' + nameOf("Entry", 2 * index + 1)));
            break;
        case ConfigEntry::ProductDat:
            // Only the first 100 of the 200 entries are asked for.
            keys.push_back(toU16(sectionOf(index) + '/' + nameOf("Item", index)));
            break;
        case ConfigEntry::Missing:
            // The section exists, but neither file has a name with this stem, so only the name
            // fails to match.
            keys.push_back(toU16(QStringLiteral("Support/") + nameOf("Absent", index)));
            break;
        }
    }
    return keys;
}

// Uses the same index arithmetic as questions(): position 3 of OemProtected gives the value of
// entry 6. The index is not checked and should stay within 0 to 99.
std::u16string BenchSuite::answer(ConfigEntry kind, int index)
{
    switch (kind) {
    case ConfigEntry::OemProtected:
        return toU16(valueOf("Entry", 2 * index));
    case ConfigEntry::OemPlain:
        return toU16(valueOf("Entry", 2 * index + 1));
    case ConfigEntry::ProductDat:
        return toU16(valueOf("Item", index));
    case ConfigEntry::Missing:
        break;
    }
    return {};
}

// The predicates decide which entries are protected: those with an even index in oem.ini, all in
// product.dat. The doubled indexes in questions() and answer() depend on the first.
bool BenchSuite::writeConfiguration() const
{
    return writeFile(root() + QStringLiteral("/cfgs/oem.ini"),
                     iniFile("Entry", [](int index) { return index % 2 == 0; })) &&
           writeFile(root() + QStringLiteral("/cfgs/product.dat"),
                     iniFile("Item", [](int) { return true; }));
}

bool BenchSuite::writeSettings() const
{
    QSettings settings(configHome() + QStringLiteral("/torvanel/Office.conf"),
                       QSettings::IniFormat);
    // The setting names the office6 directory itself, whereas the hives give its parent as
    // "InstallRoot".
    settings.setValue(QStringLiteral("6.0/Common/InstallRoot"), root());
    // Writes the file now, so that status() covers the write as well.
    settings.sync();
    return settings.status() == QSettings::NoError;
}

// The hives hold the suite's keys as its installer writes them (the installation directory in
// both, the uninstall entry in the machine's), beside a few hundred values of its own options.
bool BenchSuite::writeHives() const
{
    const QString suite = base() + QStringLiteral("/Bench Suite");
    const QByteArray header = "Windows Registry Editor Version 5.00\r\n\r\n";

    QByteArray user = header;
    user += "[HKEY_CURRENT_USER\\Software\\Torvanel\\Office\\6.0\\Common]\r\n";
    user += regString(QStringLiteral("InstallRoot"), suite);
    user += regString(QStringLiteral("Language"), QStringLiteral("en_US"));
    user += "\r\n";
    user += fillerKey(QStringLiteral("HKEY_CURRENT_USER\\Software\\Torvanel\\Office\\6.0\\Common"
                                     "\\Recent"),
                      "File", 60);
    user += fillerKey(QStringLiteral("HKEY_CURRENT_USER\\Software\\Torvanel\\Office\\6.0\\Writer"
                                     "\\Options"),
                      "Option", 60);

    QByteArray machine = header;
    machine += "[HKEY_LOCAL_MACHINE\\Software\\Wow6432Node\\Torvanel\\Office\\6.0\\Common]\r\n";
    machine += regString(QStringLiteral("InstallRoot"), suite);
    machine += regString(QStringLiteral("Version"), QStringLiteral("6.0.2024.1107"));
    machine += "\r\n";
    // Wow6432Node is where 64-bit Windows keeps the machine-wide software keys of 32-bit programs.
    machine += "[HKEY_LOCAL_MACHINE\\Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion"
               "\\Uninstall\\Torvanel Office]\r\n";
    machine += regString(QStringLiteral("DisplayName"), QStringLiteral("Torvanel Office"));
    machine += regString(QStringLiteral("DisplayVersion"), QStringLiteral("6.0.2024.1107"));
    machine += regString(QStringLiteral("Publisher"), QStringLiteral("Torvanel Software"));
    machine += regString(QStringLiteral("LocationRoot"), suite);
    machine += regString(QStringLiteral("UninstallString"), suite + QStringLiteral("/uninst.exe"));
    machine += "\r\n";
    // 120 paths and 30 flags, as many filler values as the user's two sections hold together.
    machine += fillerKey(QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\Wow6432Node\\Torvanel"
                                        "\\Office\\6.0\\Plugins"),
                         "Plugin", 120);

    // Each hive goes under the directory that exportEnvironment() exports for its scope: the
    // user's under XDG_CONFIG_HOME, the machine's under XDG_CONFIG_DIRS.
    return writeFile(configHome() + QStringLiteral("/photoplugin/HKEY_CURRENT_USER.reg"), user) &&
           writeFile(systemConfig() + QStringLiteral("/photoplugin/HKEY_LOCAL_MACHINE.reg"),
                     machine);
}

} // namespace bench
