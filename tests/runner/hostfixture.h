#pragma once

#include "support/processcensus.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <string>

// A throw-away suite installation for host programs: the "InstallRoot" setting (in a temporary
// configuration home on Linux, in the registry of the wine prefix on Windows, removed again
// when the fixture goes), a recording launcher in the root's parent, a system directory (the
// real one on Windows). Call
// prepare() before anything in the process uses QSettings or loads the module.
class SuiteFixture
{
public:
    ~SuiteFixture();
    void prepare();

    // Directs the next launches' records to a fresh file, so late launches of earlier tests
    // cannot be mistaken for them.
    void expectLaunch();
    // Waits for the launcher's next record (up to 30 s) and returns its arguments (program
    // first); empty when none arrives in time.
    QStringList waitForLaunch();
    // Whether a record is waiting now.
    bool hasLaunch() const;

    QString launcherPath() const { return m_launcher; }

private:
    QTemporaryDir m_directory;
    QString m_launcher;
    QString m_record;
    int m_records = 0;
    bool m_prepared = false;
};

// Loads and unloads the module under test (dlopen or LoadLibraryW); what went wrong when the
// load failed.
void *loadModule();
bool unloadModule(void *handle);
std::string moduleLoadError();
// Whether the module is mapped into the process.
bool moduleMapped();
