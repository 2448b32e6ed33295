#pragma once

#include "options/optionmap.h"

#include <QString>
#include <QStringList>

// The mode the entry point's command line asks for.
enum EntryMode : int
{
    DefaultApp = 0, // no mode argument: hand off to the default application
    NamedApp = 1,   // the first argument named the application ("appId")
    ClockSync = 2,  // the first argument was the clock-synchronisation switch
};

// Splits the zero-terminated UTF-16 commandLine (never null) by the Windows rules, drops every
// "/photo" argument, takes a leading "/" argument as the mode (storing its text under "appId"
// unless it is the clock switch), stores "-key=value" and "/key=value" arguments in options and
// appends every other argument to files. Only adds to options and files; never fails.
EntryMode parseCommandLine(const char16_t *commandLine, OptionMap &options, QStringList &files);
