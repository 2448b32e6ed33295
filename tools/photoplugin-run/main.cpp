// photoplugin-run: loads the module and calls its EntryPoint with one command-line text, the
// way a command-line loader calls a library entry.
#include "companion.h"
#include "help.h"
#include "request.h"
#include "toolversion.h"

#include "formats/cmdline.h"
#include "formats/utf.h"
#include "platform/debugoutput.h"
#include "platform/dynamiclibrary.h"
#include "platform/moduleinfo.h"
#include "platform/paths.h"
#include "platform/programarguments.h"

#include <QByteArray>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace {

// The module's EntryPoint (wide text is UTF-16 on both systems; stdcall on 32-bit Windows).
using EntryPointFunction = int(PHOTOPLUGIN_SYSTEM_API *)(void *, void *, const char16_t *, int);

constexpr int kUsageError = 2;
constexpr int kLoadError = 3;

void printHelp()
{
    std::printf(
        "usage: photoplugin-run [--module FILE] [--verbose] [--dry-run] [--] ARG...\n"
        "       photoplugin-run [--module FILE] [--verbose] [--dry-run] --command-line TEXT\n"
        "\n"
        "Loads the module and calls its EntryPoint with one command-line text: the ARGs joined\n"
        "and quoted so that the Windows rules split the text back into exactly those ARGs, or\n"
        "%s. Put -- before the first ARG when it begins with \"--\"\n"
        "or is -h or -v.\n"
        "\n"
        "Options:\n"
        "  --module FILE        the module to load (default: %s)\n"
        "  --command-line TEXT  pass TEXT as the command line instead of joining ARGs\n"
        "  -v, --verbose        show on standard error every debug line the module writes\n"
        "                       (as %s=1 does for any host)\n"
        "  --dry-run            show what the request would start, and start nothing\n"
        "  --version            show the version and the build's configuration key\n"
        "  -h, --help           show this text\n"
        "\n"
        "Give files as relative or Windows-style paths: the module reads an ARG that begins\n"
        "with \"/\" as an option or a mode.\n"
        "\n"
        "Exit status: 0 when EntryPoint returned 1 (the launcher was started), 1 when it\n"
        "returned 0, 2 on a usage error, 3 when the module could not be loaded. In the clock\n"
        "mode the module ends the process with its own status (%s). A dry run\n"
        "exits 0 when the launcher would be started, 1 when not.\n",
        loader::help::kCommandLineText, loader::help::kDefaultModule,
        platform::kDebugToStandardErrorVariable, loader::help::kClockStatuses);
}

// UTF-8 text from the command line as a terminal can show it.
std::string shown(const std::string &text)
{
    return platform::terminalText(formats::utf8ToUtf16(text));
}

int usageError(const std::string &message)
{
    std::fprintf(stderr, "photoplugin-run: %s\nTry 'photoplugin-run --help'.\n",
                 shown(message).c_str());
    return kUsageError;
}

// The default module: the library folder of the tree (build or installed) holding this program;
// on Windows the program's own folder.
std::string defaultModule()
{
    std::string program = formats::utf16ToUtf8(platform::native::executablePath(4096));
    const std::size_t separator = program.rfind(char(platform::kPathSeparator));
    if (separator == std::string::npos)
        return PHOTOPLUGIN_MODULE_FROM_BINDIR;
    program.resize(separator + 1);
    return program + PHOTOPLUGIN_MODULE_FROM_BINDIR;
}

// What the command line asks for: the options, and the ARGs after them.
struct Options
{
    std::string module;
    std::optional<std::string> commandLineText;
    bool verbose = false;
    bool dryRun = false;
    std::vector<std::string> arguments;
};

// Reads the options; an exit status instead when the program is done (help, version) or the
// options are wrong.
std::variant<Options, int> readOptions(const std::vector<std::string> &argv8)
{
    const std::size_t count = argv8.size();
    Options options;
    std::size_t i = 1;
    for (; i < count; ++i) {
        const std::string option = argv8[i];
        if (option == "--") {
            ++i;
            break;
        }
        if (option == "--help" || option == "-h") {
            printHelp();
            return 0;
        }
        if (option == "--version") {
            tool::printVersion("photoplugin-run");
            return 0;
        }
        if (option == "--verbose" || option == "-v") {
            options.verbose = true;
            continue;
        }
        if (option == "--dry-run") {
            options.dryRun = true;
            continue;
        }
        if (option == "--module" || option == "--command-line") {
            if (i + 1 >= count)
                return usageError("option " + option + " needs a value");
            const std::string value = argv8[++i];
            if (option == "--module")
                options.module = value;
            else
                options.commandLineText = value;
            continue;
        }
        if (option.rfind("--", 0) == 0)
            return usageError("unknown option " + option + " (put -- before an ARG like it)");
        break;
    }
    options.arguments.assign(argv8.begin() + std::ptrdiff_t(std::min(i, count)), argv8.end());
    return options;
}

// The command-line text for EntryPoint: the one given, or the ARGs joined by the Windows rules;
// a usage error's status instead when neither can be.
std::variant<std::u16string, int> commandLineOf(const Options &options)
{
    if (options.commandLineText) {
        if (!options.arguments.empty())
            return usageError("--command-line takes no further arguments");
        return formats::utf8ToUtf16(*options.commandLineText);
    }
    std::vector<std::u16string> wide;
    for (const std::string &argument : options.arguments)
        wide.push_back(formats::utf8ToUtf16(argument));
    const std::optional<std::u16string> joined = formats::joinCommandLine(wide);
    if (!joined)
        return usageError("the first ARG cannot be written by the Windows rules (a double "
                          "quote with white space, or a leading double quote); use "
                          "--command-line");
    loader::warnAboutAbsolutePaths(*joined, options.arguments);
    return *joined;
}

// The module to load: the default one, or the file given (a bare name is a file of the working
// directory, not a name for the library search).
std::string modulePath(const std::string &given)
{
    if (given.empty())
        return defaultModule();
    if (given.find(char(platform::kPathSeparator)) == std::string::npos &&
        given.find('/') == std::string::npos)
        return std::string(".") + char(platform::kPathSeparator) + given;
    return given;
}

// Loads the module, calls its EntryPoint with the command line and frees it again; the
// program's exit status.
int callEntryPoint(const std::string &module, const std::u16string &commandLine)
{
    platform::LibraryHandle handle = platform::native::loadLibrary(formats::utf8ToUtf16(module));
    if (!handle) {
        // dlerror's text starts with the path itself.
        std::string reason = platform::native::libraryLoadError();
        if (reason.rfind(module + ": ", 0) == 0)
            reason.erase(0, module.size() + 2);
        std::fprintf(stderr, "photoplugin-run: cannot load %s%s%s\n", shown(module).c_str(),
                     reason.empty() ? "" : ": ", shown(reason).c_str());
        return kLoadError;
    }
    const auto entryPoint =
        reinterpret_cast<EntryPointFunction>(platform::native::libraryEntry(handle, "EntryPoint"));
    if (!entryPoint) {
        std::fprintf(stderr, "photoplugin-run: %s has no EntryPoint\n", shown(module).c_str());
        platform::native::freeLibrary(handle);
        return kLoadError;
    }
    loader::checkCompanionLibrary(module);
    // The module ends a clock request itself, so what is wrong with its values is said first.
    loader::explainClockValues(commandLine);
    const int result = entryPoint(nullptr, handle, commandLine.c_str(), 1);
    platform::native::freeLibrary(handle);
    if (result == 1)
        return 0;
    // The module has traced its reading already; the loader's own reading stays quiet.
    platform::setDebugOutputCopy(false);
    loader::explainFailedHandOff(commandLine);
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<std::string> argv8;
    for (const std::u16string &argument : platform::native::programArguments(argc, argv))
        argv8.push_back(formats::utf16ToUtf8(argument));
    const std::variant<Options, int> read = readOptions(argv8);
    if (const int *status = std::get_if<int>(&read))
        return *status;
    const Options &options = std::get<Options>(read);
    const std::variant<std::u16string, int> text = commandLineOf(options);
    if (const int *status = std::get_if<int>(&text))
        return *status;
    const std::u16string &commandLine = std::get<std::u16string>(text);

    // Set before anything writes a debug line, so the module's first line is copied too.
    if (options.verbose) {
        qputenv(platform::kDebugToStandardErrorVariable, QByteArray("1"));
        std::fprintf(stderr, "photoplugin-run: command line: %s\n",
                     platform::terminalText(commandLine).c_str());
    }
    if (options.dryRun)
        return loader::printDryRun(commandLine);
    return callEntryPoint(modulePath(options.module), commandLine);
}
