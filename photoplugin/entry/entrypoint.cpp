#include "entry/entrypoint.h"

#include "clock/clocksync.h"

#include <cstdlib>

namespace {

int runEntryPoint(const char16_t *commandLine)
{
    OptionMap options;
    QStringList files;
    const EntryMode mode = parseCommandLine(commandLine, options, files);
    if (mode == ClockSync)
        std::exit(syncSystemTime(options));
    return startHandOff(handOffRequestFor(mode, options, files)) ? 1 : 0;
}

} // namespace

HandOffRequest handOffRequestFor(EntryMode mode, const OptionMap &options, const QStringList &files)
{
    HandOffRequest request;
    request.appId =
        mode == NamedApp ? options.value(QStringLiteral("appId")) : QStringLiteral("photo2pdf");
    request.src = options.value(QStringLiteral("src"));
    request.file = files.join(QLatin1Char('|'));
    request.action = options.value(QStringLiteral("action"));
    request.photoToken = options.value(QStringLiteral("photo_token"));
    return request;
}

#if defined(_WIN32)
extern "C" int __stdcall EntryPoint(void *, void *, const wchar_t *commandLine, int)
{
    static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows wide text is UTF-16");
    return runEntryPoint(reinterpret_cast<const char16_t *>(commandLine));
}
#else
extern "C" int EntryPoint(void *, void *, const char16_t *commandLine, int)
{
    return runEntryPoint(commandLine);
}
#endif
