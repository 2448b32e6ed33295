// Fuzzes command-line parsing: the input is UTF-16 text in the host's byte order (an odd last
// byte is ignored). Besides the sanitizers' checks, it stops on a broken promise of the
// grammar, and on a launcher command line for the parsed request that the Windows rules do not
// split back into exactly the program and the seven arguments.
#include "entry/commandline.h"
#include "entry/entrypoint.h"
#include "entry/handoff.h"
#include "entry/widetext.h"
#include "formats/cmdline.h"
#include "launcherline.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

using fuzzsupport::check;
using fuzzsupport::checkLauncherLine;

namespace {

bool startsWithMarker(const QString &text)
{
    return text.startsWith(QLatin1Char('-')) || text.startsWith(QLatin1Char('/'));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    std::u16string text(size / 2, u'\0');
    std::memcpy(text.data(), data, text.size() * sizeof(char16_t));

    OptionMap options;
    QStringList files;
    const EntryMode mode = parseCommandLine(text.c_str(), options, files);
    check(mode == DefaultApp || mode == NamedApp || mode == ClockSync);
    check(mode != NamedApp || options.contains(QStringLiteral("appId")));
    for (const QString &file : qAsConst(files))
        check(!startsWithMarker(file));
    for (auto entry = options.cbegin(); entry != options.cend(); ++entry)
        check(!entry.key().isEmpty());

    if (mode != ClockSync) {
        const QStringList arguments =
            launcherArguments(handOffRequestFor(mode, options, files), false);
        checkLauncherLine(QStringLiteral("/opt/suite/vrnlaunch.exe"), arguments);
        checkLauncherLine(QStringLiteral("/opt/my suite/vrnlaunch.exe"), arguments);
    }
    return 0;
}
