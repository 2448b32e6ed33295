#pragma once
// Command-line cases shared by the splitter's own test and by the test that compares it with the
// real Windows splitter: a table of named cases and generators of random lines and argument lists.

#include <algorithm>
#include <cctype>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace cmdlinecases {

struct SplitCase
{
    const char *name;
    std::u16string line;
    std::vector<std::u16string> arguments;
};

inline const SplitCase kSplitCases[] = {
    {"empty", u"", {}},
    {"one word", u"a", {u"a"}},
    {"words", u"a b\tc", {u"a", u"b", u"c"}},
    {"trailing blanks", u"a b  \t", {u"a", u"b"}},
    {"leading blank gives empty program", u" a b", {u"", u"a", u"b"}},
    {"leading tab gives empty program", u"\ta", {u"", u"a"}},
    {"tab ends the program name", u"a\tb", {u"a", u"b"}},
    {"quoted program keeps backslashes", uR"("C:\My Dir\x.exe" y)", {uR"(C:\My Dir\x.exe)", u"y"}},
    {"program ends at closing quote", uR"("a b"c d)", {u"a b", u"c", u"d"}},
    {"unquoted program is verbatim", uR"(a\"b c)", {uR"(a\"b)", u"c"}},
    {"unterminated quoted program", uR"("a b)", {u"a b"}},
    {"backslash does not escape program quote", uR"("C:\dir\" x)", {uR"(C:\dir\)", u"x"}},
    {"quoted argument", uR"(p "a b" c)", {u"p", u"a b", u"c"}},
    {"quotes inside a word", uR"(p a"b c"d)", {u"p", u"ab cd"}},
    {"empty quoted argument", uR"(p "" x)", {u"p", u"", u"x"}},
    {"empty quoted last argument", uR"(p "")", {u"p", u""}},
    {"escaped quote", uR"(p a\"b)", {u"p", uR"(a"b)"}},
    {"backslashes without quote", uR"(p a\\b\ c\\)", {u"p", uR"(a\\b\)", uR"(c\\)"}},
    {"even backslashes before quote", uR"(p a\\"b c")", {u"p", uR"(a\b c)"}},
    {"odd backslashes before quote", uR"(p a\\\"b)", {u"p", uR"(a\"b)"}},
    {"doubled quote inside quotes ends them", uR"(p "a""b c")", {u"p", uR"(a"b)", u"c"}},
    {"three quotes outside", uR"(p """a)", {u"p", uR"("a)"}},
    {"four quotes outside", uR"(p """" a")", {u"p", uR"(" a)"}},
    {"five quotes outside", uR"(p """"" x)", {u"p", uR"(")", u"x"}},
    {"seven quotes outside", uR"(p """"""" x)", {u"p", uR"("" x)"}},
    {"escaped quote before a run of quotes", uR"(p \"""" x)", {u"p", uR"("")", u"x"}},
    {"unterminated quotes take the rest", uR"(p "a b)", {u"p", u"a b"}},
    {"newline is not a separator", u"p a\nb", {u"p", u"a\nb"}},
    {"other white space does not separate", u"p a\vb\u3000c\u00a0d", {u"p", u"a\vb\u3000c\u00a0d"}},
    {"non-ascii", u"p \u00e9t\u00e9 \u65e5\u672c", {u"p", u"\u00e9t\u00e9", u"\u65e5\u672c"}},
    {"text after a zero is ignored", std::u16string(u"p a\0b", 5), {u"p", u"a"}},
};

// Names a case in GoogleTest's messages.
inline void PrintTo(const SplitCase &splitCase, std::ostream *out)
{
    *out << splitCase.name;
}

// A GoogleTest parameter name made of the case's name.
inline std::string caseName(const char *name)
{
    std::string out;
    for (const char *c = name; *c; ++c)
        out += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return out;
}

// Pieces of generated text: white space, quotes, runs of backslashes, words, non-ASCII text (a
// surrogate pair included), and white space that does not separate arguments.
inline const std::u16string kPieces[] = {
    u" ",  u"  ", u"\t", u"\"",     u"\"\"",         u"\\",         u"\\\\", u"\\\\\\", u"a",
    u"bc", u"=",  u"/x", u"\u00e9", u"\u65e5\u672c", u"\U0001F600", u"\n",   u"\u3000",
};

// A random command line of up to 14 pieces, sometimes with leading white space; never empty.
inline std::u16string randomCommandLine(std::mt19937 &random)
{
    std::u16string line;
    switch (random() % 4) {
    case 0:
        line = u" ";
        break;
    case 1:
        line = u"\t ";
        break;
    default:
        break;
    }
    const auto count = static_cast<unsigned>(1 + random() % 14);
    for (unsigned i = 0; i < count; ++i)
        line += kPieces[random() % std::size(kPieces)];
    return line;
}

// A random list of one to five arguments, empty ones included. The first, the program name, holds
// no double quote: a program name cannot carry one together with white space.
inline std::vector<std::u16string> randomArgumentList(std::mt19937 &random)
{
    std::vector<std::u16string> arguments(1 + random() % 5);
    for (std::u16string &argument : arguments) {
        const auto count = static_cast<unsigned>(random() % 5);
        for (unsigned i = 0; i < count; ++i)
            argument += kPieces[random() % std::size(kPieces)];
    }
    std::u16string &program = arguments.front();
    program.erase(std::remove(program.begin(), program.end(), u'"'), program.end());
    return arguments;
}

} // namespace cmdlinecases
