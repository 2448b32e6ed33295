#pragma once

// Checks shared by the fuzz targets that build launcher command lines.

#include "entry/handoff.h"
#include "entry/widetext.h"
#include "formats/cmdline.h"

#include <QString>
#include <QStringList>

#include <cstdlib>
#include <string>
#include <vector>

namespace fuzzsupport {

// Stops the fuzzer (a crash it reports) when condition is false.
inline void check(bool condition)
{
    if (!condition)
        std::abort();
}

// The launcher command line of program and arguments must exist and split back by the Windows
// rules into exactly the program and the arguments.
inline void checkLauncherLine(const QString &program, const QStringList &arguments)
{
    const std::optional<QString> line = launcherCommandLine(program, arguments);
    check(line.has_value());
    const std::vector<std::u16string> split = formats::splitWindowsCommandLine(toU16String(*line));
    check(split.size() == static_cast<std::size_t>(arguments.size()) + 1 &&
          toQString(split[0]) == program);
    for (int i = 0; i < arguments.size(); ++i)
        check(toQString(split[static_cast<std::size_t>(i) + 1]) == arguments.at(i));
}

} // namespace fuzzsupport
