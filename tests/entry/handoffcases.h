#pragma once

// What the hand-off tests share: the typical request and its encoded payload, the four fixed
// launcher entries, an installation root, a NUL, and the Windows rules' split of a command line.

#include "entry/handoff.h"
#include "entry/widetext.h"
#include "formats/cmdline.h"

#include <QString>
#include <QStringList>

inline const QString kTypicalFile = QStringLiteral(R"(C:\My Pictures\a.jpg)");
inline const QString kTypicalPayload = QStringLiteral("Ii9maWxlPUM6XE15IFBpY3R1cmVzXGEuanBnIg==");
inline const QStringList kFixedEntries = {"Run", "/InstanceId=JuxCloudSvr", "juxcloudsvrimp.dll",
                                          "/run_app"};

// An absolute installation root in the build's own form.
#ifdef _WIN32
inline const QString kRoot = QStringLiteral("C:/Suite/office6");
#else
inline const QString kRoot = QStringLiteral("/opt/suite/office6");
#endif
inline const QString kNul(QChar(u'\0'));

inline HandOffRequest typicalRequest()
{
    return {"photo2pdf", "menu", kTypicalFile, {}, {}};
}

inline QStringList split(const QString &commandLine)
{
    QStringList arguments;
    for (const std::u16string &argument :
         formats::splitWindowsCommandLine(toU16String(commandLine)))
        arguments.append(toQString(argument));
    return arguments;
}
