// The Windows command-line rules as plain code: splitting a line into arguments and writing
// arguments so that splitting gives them back.

#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace formats {

// Splits a command line by the Windows shell's rules, our own implementation of them:
// - the first argument is the program name: up to the next double quote when it starts with
//   one, otherwise up to the first space or tab, taken verbatim (no escapes); a line that starts
//   with white space therefore has an empty first argument;
// - later arguments are separated by spaces and tabs outside quotes; 2n backslashes before a
//   double quote give n backslashes and the quote toggles quoting, 2n+1 give n backslashes and a
//   literal quote; other backslashes are literal; inside quotes, a doubled quote gives a literal
//   quote and ends the quoted part;
// - an empty text gives no arguments (the Windows function answers the executable's path
//   instead; splitCommandLine below does that).
std::vector<std::u16string> splitWindowsCommandLine(std::u16string_view text);

// True when an argument must be quoted to survive splitting: it is empty or holds a space, a
// tab or a double quote.
bool argumentNeedsQuotes(std::u16string_view argument);

// Quotes one argument (not the first) so that splitting gives it back unchanged: arguments that
// need no quotes are returned as they are.
std::u16string quoteArgument(std::u16string_view argument);

// Writes the program name (first argument) so that splitting gives it back unchanged; nothing
// when that cannot be done (it holds a double quote together with white space, or starts with
// one).
std::optional<std::u16string> quoteProgramName(std::u16string_view program);

// Joins arguments into one command line that splitWindowsCommandLine turns back into exactly
// these arguments; nothing when the first cannot be written (see quoteProgramName). An empty
// list gives an empty line.
std::optional<std::u16string> joinCommandLine(const std::vector<std::u16string> &arguments);

} // namespace formats
