/*
 * Lists the module's exports by running nm on its file and taking one symbol from each line of
 * output; the set stays empty if the pipe can't be opened.
 */
#include "exports.h"

#include <cstdio>

std::set<Symbol> exportedSymbols()
{
    const std::string command =
        std::string("'") + NM_PATH + "' -D --defined-only -C '" + MODULE_PATH + "'";
    std::set<Symbol> symbols;
    FILE *pipe = popen(command.c_str(), "r");
    if (!pipe)
        return symbols;
    char line[4096];
    while (std::fgets(line, sizeof line, pipe)) {
        std::string text(line);
        if (!text.empty() && text.back() == '\n')
            text.pop_back();
        // "address type name"
        const std::size_t type = text.find(' ');
        // In "00f0 T run" the first space is at 4, so the letter is at 5 and the name starts at 7.
        if (type == std::string::npos || type + 3 > text.size())
            continue;
        symbols.insert({text[type + 1], text.substr(type + 3)});
    }
    pclose(pipe);
    return symbols;
}

const std::set<std::string> &entryPointNames()
{
    static const std::set<std::string> names = {"EntryPoint"};
    return names;
}
