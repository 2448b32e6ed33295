#pragma once

#include <string>

namespace platform {

// The environment variable that copies every debug line to standard error as well, for whoever
// runs a host by hand: any value but empty text and "0" turns it on. It is read once, at the
// first debug line of the process, and is never required.
inline constexpr const char *kDebugToStandardErrorVariable = "PHOTOPLUGIN_DEBUG_STDERR";

// On Linux, the socket of the system log that the debug output writes to when set and not
// empty, in place of /dev/log; read at each line. Tests point it at a socket of their own.
inline constexpr const char *kSystemLogSocketVariable = "PHOTOPLUGIN_SYSLOG_SOCKET";

// True when value (null for an unset variable) asks for the copy on standard error.
bool debugToStandardErrorRequested(const char *value);

// text as UTF-8 to show on a terminal: each control character (U+0000 to U+001F, U+007F, and
// U+0080 to U+009F, which terminals also obey) written as "\xHH" or "\u00HH", so that text from
// a request or a file cannot move the cursor, end the line or send the terminal commands.
std::string terminalText(const std::u16string &text);

// Writes text (as terminalText shows it) and a line end to standard error, prefixed
// "photoplugin: ", when the environment asked for it; both backends call it after their own output.
void copyDebugOutputToStandardError(const std::u16string &text);

// Turns the copy on standard error on or off for the code of this binary from now on, whatever
// the environment says: a program that works out again what a module it loaded has already
// traced turns its own copy off, so each line shows once.
void setDebugOutputCopy(bool on);

} // namespace platform

namespace platform::native {

// Writes one diagnostic text that only whoever asked for the copy on standard error sees (what
// a request read and chose); it goes nowhere else, so the debug output keeps its own texts.
void writeTrace(const std::u16string &text);

// True when writeTrace shows its lines (the copy on standard error is on: asked for by the
// environment or turned on by setDebugOutputCopy).
bool traceRequested();

// Writes one diagnostic text (up to its first NUL) for a debugger or log watcher:
// OutputDebugStringW on Windows; on Linux one datagram to the system log's socket (see
// kSystemLogSocketVariable) at debug priority of the user facility, as syslog(3) writes it
// without openlog, unless the process's log mask leaves debug lines out. Never waits and never
// fails visibly.
void writeDebugOutput(const std::u16string &text);

} // namespace platform::native
