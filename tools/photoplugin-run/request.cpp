/*
 * Answers what a command-line text asks for and prints it, without calling the module's entry.
 * Each public routine parses the text anew through parse(), so the routines share no state and can
 * be called in any order. Clock requests then have their two time values checked, while the other
 * modes go through planFor() to a hand-off plan. The dry run prints to standard output and returns
 * an exit status; the warning and the two explanations go to standard error and return nothing.
 */
#include "request.h"

#include "clock/clocksync.h"
#include "entry/entrypoint.h"
#include "entry/handoffplan.h"
#include "entry/widetext.h"
#include "formats/cmdline.h"
#include "formats/utf.h"
#include "platform/debugoutput.h"

#include <QDateTime>
#include <QFileInfo>

#include <cstdio>

namespace loader {

namespace {

// One parse's results kept together, because the mode decides which of the two paths the options
// and files take.
struct ParsedRequest
{
    EntryMode mode = DefaultApp;
    OptionMap options;
    QStringList files;
};

ParsedRequest parse(const std::u16string &commandLine)
{
    ParsedRequest parsed;
    // The parser returns the mode and fills the options and files through its reference
    // parameters.
    parsed.mode = parseCommandLine(commandLine.c_str(), parsed.options, parsed.files);
    return parsed;
}

// The dry run and the failure explanation both build their plan here, so the two judge a request
// by the same rules.
HandOffPlan planFor(const ParsedRequest &parsed)
{
    return planHandOff(handOffRequestFor(parsed.mode, parsed.options, parsed.files));
}

// Text from the request, the settings or the file system, as a terminal can show it.
std::string shown(const QString &text)
{
    return platform::terminalText(text.toStdU16String());
}

void printField(const char *name, const QString &value)
{
    std::printf("%s: %s\n", name, shown(value).c_str());
}

// The clock request's values, checked as the module checks them; 0 when the module would try
// to set the clock.
int printClockDryRun(const OptionMap &options)
{
    std::printf("mode: clock synchronisation; nothing is handed off\n");
    printField("internettime", options.value(QStringLiteral("internettime"), "(none)"));
    printField("localtime", options.value(QStringLiteral("localtime"), "(none)"));
    // The values are checked before the target: only values that pass reach the range check and
    // the subtraction below. Both refusals return 1 here, although the real run would exit with
    // 255 for the first and 1 for the second.
    const QString problem = clockValuesProblem(options);
    if (!problem.isEmpty()) {
        printField("would fail", problem + QLatin1String(" (the run exits with status 255)"));
        return 1;
    }
    const QString outOfRange = clockTargetProblem(options, QDateTime::currentMSecsSinceEpoch());
    if (!outOfRange.isEmpty()) {
        printField("would fail", outOfRange + QLatin1String(" (the run exits with status 1)"));
        return 1;
    }
    // The module's shift, as 64-bit two's complement.
    const auto shift =
        static_cast<qint64>(options.value(QStringLiteral("internettime")).toULongLong() -
                            options.value(QStringLiteral("localtime")).toULongLong());
    // The subtraction is unsigned and wraps, and the cast gives back the sign: internettime 1000
    // and localtime 4000 give 2^64 - 3000, printed as -3000 ms.
    printField("would set", QLatin1String("the clock, shifted by ") + QString::number(shift) +
                                QLatin1String(" ms, if the process may set the system time"));
    return 0;
}

} // namespace

void warnAboutAbsolutePaths(const std::u16string &commandLine,
                            const std::vector<std::string> &arguments)
{
    const QStringList files = parse(commandLine).files;
    for (const std::string &argument : arguments) {
        const QString text = QString::fromStdString(argument);
        // Warns only when all three hold: the ARG starts with "/", a regular file exists there,
        // and the parser did not list it as a file. A folder or a missing path gets no warning.
        // The match with the file list is on the exact text.
        if (!text.startsWith(QLatin1Char('/')) || !QFileInfo(text).isFile() || files.contains(text))
            continue;
        std::fprintf(stderr,
                     "photoplugin-run: warning: %s is read as an option or a mode, not as a "
                     "file; give it as a relative or Windows-style path\n",
                     shown(text).c_str());
    }
}

int printDryRun(const std::u16string &commandLine)
{
    const ParsedRequest parsed = parse(commandLine);
    // A clock request has no launcher, so it leaves before any plan is made.
    if (parsed.mode == ClockSync)
        return printClockDryRun(parsed.options);
    const HandOffPlan plan = planFor(parsed);
    const InstallRootSetting &root = plan.installRoot;
    // Without the setting there is no launcher; the reason says what to write.
    const bool launcherKnown = root.scope != SettingScope::None;
    printField("InstallRoot", root.scope == SettingScope::None
                                  ? QStringLiteral("(none)")
                                  : QLatin1Char('"') + root.value + QLatin1Char('"'));
    printField("scope", settingScopeName(root.scope) + fallbackLabel(root));
    // The file or key that answered; without a setting, the user's, which is read first.
    printField("settings", launcherKnown ? root.source : root.userFile);
    printField("launcher", launcherKnown ? plan.program : QStringLiteral("(none)"));
    printField("working directory", plan.workingDirectory);
    // Three outcomes: no setting gives "(none)" whatever the plan holds, a plan without a command
    // line gives "(cannot be written)", and otherwise the line itself is shown.
    printField("command line",
               !launcherKnown ? QStringLiteral("(none)")
                              : plan.commandLine.value_or(QStringLiteral("(cannot be written)")));
    // The finished line is split again by the Windows rules, so the numbered arguments are what
    // that split yields from the text, counted from 0.
    if (launcherKnown && plan.commandLine) {
        int index = 0;
        for (const std::u16string &argument :
             formats::splitWindowsCommandLine(toU16String(*plan.commandLine)))
            std::printf("argument %d: %s\n", index++, platform::terminalText(argument).c_str());
    }
    printField("payload", decodedPayload(plan));
    // An empty reason is the sign of success. It is asked for last, so the fields above are
    // printed even for a request that would fail.
    const QString reason = handOffFailureReason(plan);
    if (reason.isEmpty())
        return 0;
    printField("would fail", reason);
    return 1;
}

void explainClockValues(const std::u16string &commandLine)
{
    const ParsedRequest parsed = parse(commandLine);
    if (parsed.mode != ClockSync)
        return;
    QString problem = clockValuesProblem(parsed.options);
    // The range check runs only when the values themselves are accepted, so at most one problem is
    // reported.
    if (problem.isEmpty())
        problem = clockTargetProblem(parsed.options, QDateTime::currentMSecsSinceEpoch());
    if (!problem.isEmpty())
        std::fprintf(stderr, "photoplugin-run: clock not set: %s\n", shown(problem).c_str());
}

void explainFailedHandOff(const std::u16string &commandLine)
{
    const ParsedRequest parsed = parse(commandLine);
    // Clock requests are left to explainClockValues(), which the loader calls before the entry
    // point.
    if (parsed.mode == ClockSync)
        return;
    const HandOffPlan plan = planFor(parsed);
    QString reason = handOffFailureReason(plan);
    // The plan is worked out again after the failed call. When it shows no obstacle, what remains
    // is the start of the launcher itself, so the message names the program.
    if (reason.isEmpty())
        reason = QLatin1String("launcher ") + plan.program + QLatin1String(" did not start");
    std::fprintf(stderr, "photoplugin-run: nothing started: %s\n", shown(reason).c_str());
}

} // namespace loader
