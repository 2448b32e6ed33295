#pragma once

// Requests through the module's EntryPoint and what the launcher must receive: the same table is
// run by the Linux build and, under wine, by the Windows build, so both hand over identical
// launcher arguments and payloads.

#include <QString>

struct RequestCase
{
    const char *name;
    const char16_t *commandLine;
    bool started;      // whether EntryPoint reports the launcher started
    QString appId;     // the fifth launcher argument, after "/app_id="
    QString sourceTag; // the sixth, after "/src="
    QString payload;   // the seventh, Base64-decoded, after "/app_params="
};

inline QString longFileName()
{
    // Its payload's Base64 text alone passes the 32 767 units of a process's command line.
    return QString(24600, QLatin1Char('f'));
}

// clang-format off
inline const RequestCase kRequestCases[] = {
    {"typical", uR"(/photo2pdf "C:\My Pictures\a.jpg" -src=menu)", true,
     "photo2pdf", "photo_menu", R"("/file=C:\My Pictures\a.jpg")"},
    {"default mode, two files", uR"(C:\a.jpg C:\b.jpg)", true,
     "photo2pdf", "photo_", R"("/file=C:\a.jpg|C:\b.jpg")"},
    {"empty command line", u"", true, "photo2pdf", "photo_", R"("/file=")"},
    {"spaces and quotes stay one argument", uR"("/pdf view" "-src=a \"b\" c" -action=x)", true,
     "pdf view", R"(photo_a "b" c)", R"("/file=" /action=x)"},
    {"action and token", uR"(/pdfview a.png -action=edit /photo_token=T-1)", true,
     "pdfview", "photo_", R"("/file=a.png" /action=edit /photo_token=T-1)"},
    {"photo switches dropped", uR"(/photo /photo /picedit /photo x.jpg)", true,
     "picedit", "photo_", R"("/file=x.jpg")"},
    {"later value wins", uR"(/photo2pdf -src=a -src=b c.jpg)", true,
     "photo2pdf", "photo_b", R"("/file=c.jpg")"},
    {"non-ASCII file names", u"/photo2pdf \"C:\\Bilder\\\u00e9t\u00e9 \u65e5\u672c.jpg\" \U0001F600.png",
     true, "photo2pdf", "photo_",
     QString::fromUtf16(u"\"/file=C:\\Bilder\\\u00e9t\u00e9 \u65e5\u672c.jpg|\U0001F600.png\"")},
    {"trailing backslashes", uR"(/photo2pdf "C:\My Dir\\" x)", true,
     "photo2pdf", "photo_", R"("/file=C:\My Dir\|x")"},
};
// clang-format on
