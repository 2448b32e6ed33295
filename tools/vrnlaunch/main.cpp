// A stand-in for the suite's launcher "vrnlaunch.exe", so the module can be tried without the
// suite: prints the request it received (on Windows its command line as CommandLineToArgvW
// splits it) and its working directory. When PHOTOPLUGIN_LAUNCHER_RECORD names a file, it also
// writes its program, arguments, working directory and the descriptors it inherited beyond 0, 1
// and 2 there as JSON, replacing the file in one step so a reader never sees half a record.
// It uses no Qt: a copy of it runs without any library beside it.
#include "standin.h"

#include "formats/utf.h"
#include "install/base64.h"
#include "platform/processtable.h"
#include "platform/programarguments.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

void printLine(const std::string &text)
{
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
}

// The first argument that starts with prefix; null when none does.
const std::string *valueOf(const std::vector<std::string> &arguments, const std::string &prefix)
{
    for (const std::string &argument : arguments) {
        if (argument.compare(0, prefix.size(), prefix) == 0)
            return &argument;
    }
    return nullptr;
}

void printValue(const std::string &label, const std::vector<std::string> &arguments,
                const std::string &prefix)
{
    const std::string *argument = valueOf(arguments, prefix);
    printLine(label + (argument ? argument->substr(prefix.size()) : "(none)"));
}

// The bytes of standard Base64 text, padded and canonical (it encodes back to the same text);
// false for any other text.
bool decodeBase64(const std::string &text, std::string &bytes)
{
    if (text.empty()) {
        bytes.clear();
        return true;
    }
    std::vector<std::uint8_t> decoded(text.size() / 4 * 3 + 3);
    const std::size_t count = base64Decode(text.data(), decoded.data(), text.size());
    if (count == 0)
        return false;
    std::string encoded(base64Encode(decoded.data(), nullptr, count), '\0');
    base64Encode(decoded.data(), encoded.data(), count);
    if (encoded != text)
        return false;
    bytes.assign(decoded.begin(), decoded.begin() + std::ptrdiff_t(count));
    return true;
}

void printPayload(const std::vector<std::string> &arguments)
{
    const std::string prefix = "/app_params=";
    const std::string *argument = valueOf(arguments, prefix);
    if (!argument) {
        printLine("application parameters: (none)");
        return;
    }
    const std::string encoded = argument->substr(prefix.size());
    std::string decoded;
    if (!decodeBase64(encoded, decoded)) {
        printLine("application parameters: (not standard Base64) " + encoded);
        return;
    }
    // The payload is UTF-8; what is not becomes U+FFFD.
    printLine("application parameters: " + formats::utf16ToUtf8(formats::utf8ToUtf16(decoded)));
}

// text (UTF-8) as a JSON string.
std::string jsonString(const std::string &text)
{
    std::string json = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            json += '\\';
            json += c;
        } else if (byte < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", byte);
            json += escape;
        } else {
            json += c;
        }
    }
    return json + '"';
}

std::string jsonRecord(const std::string &program, const std::vector<std::string> &arguments,
                       const std::vector<int> &descriptors, const std::string &workingDirectory)
{
    std::string json = "{\n    \"program\": " + jsonString(program) + ",\n    \"arguments\": [";
    for (std::size_t i = 0; i < arguments.size(); ++i)
        json += (i ? ", " : "") + jsonString(arguments[i]);
    json += "],\n    \"descriptors\": [";
    for (std::size_t i = 0; i < descriptors.size(); ++i)
        json += (i ? ", " : "") + std::to_string(descriptors[i]);
    return json + "],\n    \"workingDirectory\": " + jsonString(workingDirectory) + "\n}\n";
}

// Writes text to a new file of this process beside path and renames it over path, so path
// holds either the old record or the whole new one.
bool replaceFile(const std::filesystem::path &path, const std::string &text)
{
    std::filesystem::path partial = path;
    partial += ".partial-" + std::to_string(platform::native::currentProcessId());
    bool written = false;
    {
        std::ofstream file(partial, std::ios::binary | std::ios::trunc);
        written = file.write(text.data(), std::streamsize(text.size())) && file.flush();
    }
    std::error_code error;
    if (written)
        std::filesystem::rename(partial, path, error);
    if (!written || error)
        std::filesystem::remove(partial, error);
    return written && !error;
}

} // namespace

int main(int argc, char **argv)
{
    const std::vector<int> descriptors = standin::inheritedDescriptors();
    // On Linux the arguments are taken as UTF-8 whatever the locale, as the module writes them.
    std::vector<std::string> arguments;
    for (const std::u16string &argument : platform::native::programArguments(argc, argv))
        arguments.push_back(formats::utf16ToUtf8(argument));
    const std::string program = arguments.empty() ? std::string() : arguments.front();
    if (!arguments.empty())
        arguments.erase(arguments.begin());
    const std::string directory = formats::utf16ToUtf8(standin::workingDirectory());

    printLine("vrnlaunch.exe started as: " + program);
    printLine("received " + std::to_string(arguments.size()) + " arguments:");
    for (std::size_t i = 0; i < arguments.size(); ++i)
        printLine("  " + std::to_string(i + 1) + ": " + arguments[i]);
    printLine("working directory: " + directory);
    printValue("application id: ", arguments, "/app_id=");
    printValue("source tag: ", arguments, "/src=");
    printPayload(arguments);
    std::fflush(stdout);

    const std::optional<std::filesystem::path> record = standin::recordPath();
    if (record && !replaceFile(*record, jsonRecord(program, arguments, descriptors, directory))) {
        std::fprintf(stderr, "vrnlaunch.exe: cannot write the record that "
                             "PHOTOPLUGIN_LAUNCHER_RECORD names\n");
        return 1;
    }
    return 0;
}
