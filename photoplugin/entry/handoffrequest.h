#pragma once

// A hand-off request and the texts it becomes: payload, source tag, launcher arguments and
// command line, and why a request is refused. Plain builders: nothing here reads the process's
// state or starts anything.

#include <QString>
#include <QStringList>

#include <optional>

// A request for the suite's cloud-service host; any field may be empty.
struct HandOffRequest
{
    QString appId;      // the application the host is to run
    QString src;        // the caller's source tag, without prefix
    QString file;       // the paths to open, joined with "|"
    QString action;     // passed through to the application
    QString photoToken; // passed through to the application
    QString lossyKey{}; // where a caller's value lost characters on its way to text (a byte
                        // array cut at a NUL, say): the key's name; the request is refused
};

// The application parameters before encoding: "/file=" and the file text in double quotes,
// then " /action=" and " /photo_token=" with their values when those are not empty. Nothing
// inside is escaped: the payload is read back as one whole command line, whose first argument
// the Windows rules take verbatim up to the next double quote, so the quoted "/file=" part
// gives back the file text as it is, backslashes before the closing quote included (a double
// quote in the file text would end it early: handOffRefusal refuses that).
QString handOffPayload(const HandOffRequest &request);

// The payload as UTF-8, in standard Base64 with padding and no line breaks.
QString encodedHandOffPayload(const HandOffRequest &request);

// "D_photo_" followed by src inside the suite's photo application, otherwise "photo_" and src.
QString handOffSourceTag(const QString &src, bool photoHost);

// The seven launcher arguments: "Run", "/InstanceId=JuxCloudSvr", "juxcloudsvrimp.dll",
// "/run_app", "/app_id=" with the id, "/src=" with the source tag and "/app_params=" with the
// encoded payload; values are inserted as they are.
QStringList launcherArguments(const HandOffRequest &request, bool photoHost);

// The launcher's command line: the program, then the arguments separated by single spaces,
// each quoted by the Windows rules only when it is empty or holds a space, a tab or a double
// quote, so that the Windows splitter gives back exactly the program and the arguments. Empty
// when the program cannot be written so (a double quote together with white space, or a
// leading double quote).
std::optional<QString> launcherCommandLine(const QString &program, const QStringList &arguments);

// Why the request cannot be handed over with the given installation root, as the debug text
// that says so; empty when it can. Refused are an empty root and one that is not an absolute
// path (platform::isAbsolutePath: the launcher would be looked for relative to the caller's
// working directory), a NUL in the root or in any text of the request
// (the launcher's command line, or the host's parameters, would end there), a lone surrogate
// in any of them (UTF-8 and the system's 8-bit forms have no such character: it would arrive
// as "?"), a value that lost characters on its way to text (lossyKey) and file text holding a
// double quote (it would end the quoted "/file=" of the payload early).
QString handOffRefusal(const HandOffRequest &request, const QString &installRoot);

// The refusal of a value that lost characters on its way to text, naming its key.
QString lossyValueRefusal(const QString &key);
