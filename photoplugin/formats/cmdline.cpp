// Windows command-line splitting and quoting as plain code, used by the Linux backend and by
// the loader, and checked against the real splitter in the Windows test run.
#include "formats/cmdline.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace formats {

namespace {

bool isBlank(char16_t c)
{
    return c == u' ' || c == u'\t';
}

// Reads the program name; returns the position after it.
std::size_t readProgramName(std::u16string_view text, std::u16string &out)
{
    std::size_t i = 0;
    if (!text.empty() && text[0] == u'"') {
        const std::size_t close = text.find(u'"', 1);
        const std::size_t end = close == std::u16string_view::npos ? text.size() : close;
        out.assign(text.data() + 1, end - 1);
        return close == std::u16string_view::npos ? end : end + 1;
    }
    while (i < text.size() && !isBlank(text[i]))
        ++i;
    out.assign(text.data(), i);
    return i;
}

// The position of the first of up to three code units at or after i; size when there is none.
// With SSE2, eight characters are compared at once; otherwise blocks are compared without a
// branch and the position inside a block is then found one character at a time.
std::size_t findAny(const char16_t *data, std::size_t i, std::size_t size, char16_t a, char16_t b,
                    char16_t c)
{
#if defined(__SSE2__)
    const __m128i wantA = _mm_set1_epi16(static_cast<short>(a));
    const __m128i wantB = _mm_set1_epi16(static_cast<short>(b));
    const __m128i wantC = _mm_set1_epi16(static_cast<short>(c));
    for (; i + 8 <= size; i += 8) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + i));
        const __m128i hits =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(chunk, wantA), _mm_cmpeq_epi16(chunk, wantB)),
                         _mm_cmpeq_epi16(chunk, wantC));
        if (const int mask = _mm_movemask_epi8(hits))
            return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask))) / 2;
    }
#else
    constexpr std::size_t kBlock = 16;
    while (i + kBlock <= size) {
        bool any = false;
        for (std::size_t k = 0; k < kBlock; ++k)
            any |= (data[i + k] == a) | (data[i + k] == b) | (data[i + k] == c);
        if (any)
            break;
        i += kBlock;
    }
#endif
    while (i < size && data[i] != a && data[i] != b && data[i] != c)
        ++i;
    return i;
}

// The first double quote, or (when blanksToo) blank, at or after i.
std::size_t findSpecial(const char16_t *data, std::size_t i, std::size_t size, bool blanksToo)
{
    return blanksToo ? findAny(data, i, size, u'"', u' ', u'\t')
                     : findAny(data, i, size, u'"', u'"', u'"');
}

std::size_t skipBlanks(std::u16string_view text, std::size_t i)
{
    while (i < text.size() && isBlank(text[i]))
        ++i;
    return i;
}

} // namespace

std::vector<std::u16string> splitWindowsCommandLine(std::u16string_view text)
{
    std::vector<std::u16string> arguments;
    text = text.substr(0, findAny(text.data(), 0, text.size(), u'\0', u'\0', u'\0'));
    if (text.empty())
        return arguments;

    std::u16string current;
    std::size_t i = readProgramName(text, current);
    arguments.push_back(std::move(current));
    current.clear();
    i = skipBlanks(text, i);
    if (i == text.size())
        return arguments;

    // Runs of ordinary characters are copied whole: only a double quote, and outside quotes a
    // blank, ends one. Backslashes matter only right before a double quote, so they are counted
    // back from it.
    const char16_t *const data = text.data();
    const std::size_t size = text.size();
    bool inQuotes = false;
    while (i < size) {
        const std::size_t end = findSpecial(data, i, size, !inQuotes);
        if (end == size) {
            current.append(data + i, end - i);
            break;
        }
        if (data[end] != u'"') {
            current.append(data + i, end - i);
            arguments.push_back(std::move(current));
            current.clear();
            i = skipBlanks(text, end);
            if (i == size)
                return arguments;
            continue;
        }
        std::size_t backslashes = 0;
        while (backslashes < end - i && data[end - 1 - backslashes] == u'\\')
            ++backslashes;
        current.append(data + i, end - i - backslashes);
        if (backslashes > 1)
            current.append(backslashes / 2, u'\\');
        i = end;
        // A run of quotes: an escaped first quote is literal and does not count towards the
        // run; every third quote of the run, counting an open quoted part as one, is literal.
        if (backslashes % 2 == 1) {
            current += u'"';
            ++i;
        }
        std::size_t run = 0;
        while (i < size && data[i] == u'"') {
            ++run;
            ++i;
        }
        const std::size_t total = (inQuotes ? 1 : 0) + run;
        if (total >= 3)
            current.append(total / 3, u'"');
        inQuotes = total % 3 == 1;
    }
    arguments.push_back(std::move(current));
    return arguments;
}

bool argumentNeedsQuotes(std::u16string_view argument)
{
    return argument.empty() ||
           findSpecial(argument.data(), 0, argument.size(), true) != argument.size();
}

std::u16string quoteArgument(std::u16string_view argument)
{
    if (!argumentNeedsQuotes(argument))
        return std::u16string(argument);
    std::u16string out = u"\"";
    std::size_t backslashes = 0;
    for (const char16_t c : argument) {
        if (c == u'\\') {
            ++backslashes;
            continue;
        }
        if (c == u'"') {
            out.append(backslashes * 2 + 1, u'\\');
        } else {
            out.append(backslashes, u'\\');
        }
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, u'\\');
    out += u'"';
    return out;
}

std::optional<std::u16string> quoteProgramName(std::u16string_view program)
{
    const bool hasQuote = program.find(u'"') != std::u16string_view::npos;
    const bool hasBlank = program.find_first_of(u" \t") != std::u16string_view::npos;
    if (!program.empty() && !hasBlank && program.front() != u'"')
        return std::u16string(program);
    if (hasQuote)
        return std::nullopt;
    return u"\"" + std::u16string(program) + u"\"";
}

std::optional<std::u16string> joinCommandLine(const std::vector<std::u16string> &arguments)
{
    std::u16string line;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (i == 0) {
            const std::optional<std::u16string> program = quoteProgramName(arguments[0]);
            if (!program)
                return std::nullopt;
            line = *program;
            continue;
        }
        line += u' ';
        line += quoteArgument(arguments[i]);
    }
    return line;
}

} // namespace formats
