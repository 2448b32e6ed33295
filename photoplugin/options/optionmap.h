#pragma once

#include <QHash>
#include <QString>

// Named values of a command line: exact, case-sensitive keys, the last value given winning. The
// command line's reader fills it; the subsystems that act on a mode read their values from it.
using OptionMap = QHash<QString, QString>;
