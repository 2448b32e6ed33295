/*
 * Turns Qt's program and argument list into a UTF-8 argv for startProcessFromArguments, so no
 * command line is joined and split again.
 */
#include "platform/detachedprocess.h"

#include "formats/utf.h"
#include "platform/linux/process_linux.h"

#include <QString>
#include <QStringList>

#include <string>
#include <string_view>
#include <vector>

namespace platform::native {

namespace {

std::string utf8(const QString &text)
{
    // The explicit size keeps a NUL inside the text from ending it early.
    return formats::utf16ToUtf8(std::u16string_view(
        reinterpret_cast<const char16_t *>(text.utf16()), static_cast<std::size_t>(text.size())));
}

} // namespace

bool startDetachedProcess(const QString &program, const QStringList &arguments)
{
    std::vector<std::string> argv;
    argv.reserve(static_cast<std::size_t>(arguments.size()) + 1);
    // The program itself is argv[0], hence the extra slot reserved.
    argv.push_back(utf8(program));
    for (const QString &argument : arguments)
        argv.push_back(utf8(argument));
    return startProcessFromArguments(std::move(argv), {});
}

} // namespace platform::native
