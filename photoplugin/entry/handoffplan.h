#pragma once

#include "entry/handoffrequest.h"
#include "entry/suitepaths.h"

#include <QString>
#include <QStringList>

#include <optional>

// What a hand-off would start, worked out without starting anything: the one place where a
// request becomes the launcher's program, arguments, command line and working directory.
struct HandOffPlan
{
    InstallRootSetting installRoot;     // the setting the launcher path comes from
    QString program;                    // the launcher's absolute path
    QStringList arguments;              // the seven launcher arguments
    std::optional<QString> commandLine; // empty when the program cannot be written
    QString workingDirectory;           // the system directory; empty when there is none
    QString refusal; // why nothing may start (handOffRefusal, or a setting whose text lost
                     // characters), with advice on a setting's backslashes; empty if none
};

// The plan for request, in the process as it is now (settings, photo host, system directory).
HandOffPlan planHandOff(const HandOffRequest &request);

// The application parameters as the launcher decodes them from the "/app_params=" argument.
QString decodedPayload(const HandOffPlan &plan);

// Starts what plan says; a refused plan starts nothing, writes its refusal and then "create
// process failed" to the debug output and gives false. Otherwise: the command line in the working
// directory without a window; when that fails, "create process failed" to the debug output and the
// detached start with the program and the argument list, unless the command line was over a
// process's limit (the detached start would need the same line). True when either way started the
// launcher.
bool startPlannedHandOff(const HandOffPlan &plan);

// Why a plan that did not start may have failed, in one line: without an "InstallRoot" setting,
// the settings file that could not be read, or else the key to write and the settings files it is
// read from; with one, the launcher path and what is wrong (missing, not a file, not executable,
// the working directory missing); empty when nothing visible explains it.
QString handOffFailureReason(const HandOffPlan &plan);
