/*
 * Turns a command line into either a clock synchronisation that ends the process or a start of the
 * launcher. The parser fills the options and files and gives the mode, which picks the path; the
 * hand-off path packs all three into one request.
 */
#include "entry/entrypoint.h"

#include "clock/clocksync.h"
#include "platform/calls.h"

int runEntryPoint(const char16_t *commandLine)
{
    OptionMap options;
    QStringList files;
    const EntryMode mode = parseCommandLine(commandLine, options, files);
    if (mode == ClockSync) {
        // Files named on the command line play no part in this mode.
        const int status = syncSystemTime(options);
        platform::calls().endProcess(status);
        return status; // only when the platform's end of the process came back
    }
    return startHandOff(handOffRequestFor(mode, options, files)) ? 1 : 0;
}

HandOffRequest handOffRequestFor(EntryMode mode, const OptionMap &options, const QStringList &files)
{
    HandOffRequest request;
    request.appId =
        mode == NamedApp ? options.value(QStringLiteral("appId")) : QStringLiteral("photo2pdf");
    request.src = options.value(QStringLiteral("src"));
    // Paths "a" and "b" become "a|b"; no path gives an empty text.
    request.file = files.join(QLatin1Char('|'));
    request.action = options.value(QStringLiteral("action"));
    request.photoToken = options.value(QStringLiteral("photo_token"));
    return request;
}
