/*
 * Converts argc UTF-8 arguments to UTF-16 in order, argv[0] included; a zero or negative argc
 * gives an empty list.
 */
#include "platform/programarguments.h"

#include "formats/utf.h"

namespace platform::native {

std::vector<std::u16string> programArguments(int argc, char **argv)
{
    std::vector<std::u16string> arguments;
    arguments.reserve(argc > 0 ? std::size_t(argc) : 0);
    for (int i = 0; i < argc; ++i)
        arguments.push_back(formats::utf8ToUtf16(argv[i]));
    return arguments;
}

} // namespace platform::native
