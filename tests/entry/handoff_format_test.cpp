// The hand-off's texts: payload and its encoding, source tag, the seven launcher entries, the
// launcher command line, which the Windows rules split back into exactly those entries, and the
// requests refused because they would not arrive as given.
#include "handoffcases.h"

#include "formats/cmdline.h"
#include "platform/cmdline.h"
#include "support/qtprinting.h"
#include "support/testname.h"

#include <QByteArray>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <vector>

namespace {

struct PayloadCase
{
    const char *name;
    HandOffRequest request;
    QString payload;
    // Written out in full instead of computed, so the cases also hold without Qt's encoder. The
    // empty request shows the sizes: eight bytes of payload give twelve characters with one
    // padding sign.
    QString encoded;
};

// The file part is present and quoted even when empty, while action and token are added only when
// they have a value, in that order and without quotes. Nothing is escaped: quotes, blanks and
// backslashes before the closing quote stay as given. Several paths arrive already joined in one
// text.
const PayloadCase kPayloadCases[] = {
    {"empty request", {}, R"("/file=")", "Ii9maWxlPSI="},
    {"one path", typicalRequest(), R"("/file=C:\My Pictures\a.jpg")", kTypicalPayload},
    {"several paths",
     {{}, {}, "a.jpg|b.png", {}, {}},
     R"("/file=a.jpg|b.png")",
     "Ii9maWxlPWEuanBnfGIucG5nIg=="},
    {"action",
     {{}, {}, "a", "edit", {}},
     R"("/file=a" /action=edit)",
     "Ii9maWxlPWEiIC9hY3Rpb249ZWRpdA=="},
    {"token without action",
     {{}, {}, "a", {}, "t1"},
     R"("/file=a" /photo_token=t1)",
     "Ii9maWxlPWEiIC9waG90b190b2tlbj10MQ=="},
    {"action and token",
     {{}, {}, "a", "edit", "t1"},
     R"("/file=a" /action=edit /photo_token=t1)",
     "Ii9maWxlPWEiIC9hY3Rpb249ZWRpdCAvcGhvdG9fdG9rZW49dDE="},
    {"quotes and spaces go in unchanged",
     {{}, {}, R"(a "b" c)", "x y", {}},
     R"("/file=a "b" c" /action=x y)",
     "Ii9maWxlPWEgImIiIGMiIC9hY3Rpb249eCB5"},
    {"non-ascii is utf-8",
     {{},
      {},
      QString::fromUtf16(u"C:\\Bilder\\\u00e9t\u00e9 \u65e5\u672c.jpg|\U0001F600.png"),
      {},
      {}},
     QString::fromUtf16(u"\"/file=C:\\Bilder\\\u00e9t\u00e9 \u65e5\u672c.jpg|\U0001F600.png\""),
     "Ii9maWxlPUM6XEJpbGRlclzDqXTDqSDml6XmnKwuanBnfPCfmIAucG5nIg=="},
    {"one trailing backslash unchanged",
     {{}, {}, R"(C:\Pics\)", {}, {}},
     R"("/file=C:\Pics\")",
     "Ii9maWxlPUM6XFBpY3NcIg=="},
    {"two trailing backslashes unchanged",
     {{}, {}, R"(C:\Pics\\)", {}, {}},
     R"("/file=C:\Pics\\")",
     "Ii9maWxlPUM6XFBpY3NcXCI="},
    {"three trailing backslashes unchanged",
     {{}, {}, R"(\\server\share\\\)", {}, {}},
     R"("/file=\\server\share\\\")",
     "Ii9maWxlPVxcc2VydmVyXHNoYXJlXFxcIg=="},
};

class PayloadTest : public testing::TestWithParam<PayloadCase>
{
};

TEST_P(PayloadTest, IsBuiltAndEncoded)
{
    EXPECT_EQ(handOffPayload(GetParam().request), GetParam().payload);
    EXPECT_EQ(encodedHandOffPayload(GetParam().request), GetParam().encoded);
}

INSTANTIATE_TEST_SUITE_P(Payloads, PayloadTest, testing::ValuesIn(kPayloadCases),
                         testsupport::CaseName());

// Every length of the last group (none, one or two bytes left) and characters of two, three and
// four UTF-8 bytes encode as Qt's standard Base64 of the payload's UTF-8.
TEST(HandOff, EncodedPayloadIsTheBase64OfItsUtf8)
{
    QString file;
    // The file text grows by one piece per pass while the rest of the payload stays at 37 bytes.
    // With a there are 38 bytes, which leaves two in the last group; the two-byte piece makes 40,
    // which leaves one, and b brings it to 48, which leaves none. Declaring piece as QString
    // converts the literals from UTF-8 before they are joined.
    for (const QString piece : {"a", "\u00e9", "\u65e5", "\U0001F600", "b", "c", "\\", "d"}) {
        file += piece;
        const HandOffRequest request{{}, {}, file, "open", "T1"};
        EXPECT_EQ(encodedHandOffPayload(request),
                  QString::fromLatin1(handOffPayload(request).toUtf8().toBase64()))
            << file.toStdString();
    }
}

// Each value is converted on its own: non-ASCII text in any of them, and lone surrogates at
// their edges, give the same bytes as Qt's conversion of the whole payload.
TEST(HandOff, EncodedPayloadConvertsEveryValueAsTheWholePayload)
{
    const QString high(QChar(0xd83d));
    const QString low(QChar(0xde00));
    // The fixed text between the values is ASCII, so a high half ending one value cannot pair with
    // a low half starting the next. That is what allows separate conversion, and the second
    // request tests it with high as the action and low as the token. The last request keeps both
    // halves in one value, where they must become the single character U+1F600.
    const HandOffRequest requests[] = {
        {{}, {}, "a" + high, "open", "T1"},
        {{}, {}, low + "a", high, low},
        {{}, {}, "a", QString::fromUtf16(u"\u00e9dit"), QString::fromUtf16(u"\U0001F600")},
        {{}, {}, high + low, {}, "T" + high},
    };
    for (const HandOffRequest &request : requests)
        EXPECT_EQ(encodedHandOffPayload(request),
                  QString::fromLatin1(handOffPayload(request).toUtf8().toBase64()))
            << request.file.toStdString();
}

// The payload read back as the applications read it: as one whole command line (no program
// name in front), split by the Windows rules, ours and the system's (CommandLineToArgvW in the
// Windows build). Its first argument is taken verbatim up to the next double quote, so "/file="
// comes back with the whole file text, backslashes before the closing quote included, then the
// action and the token when they are given.
TEST(HandOff, PayloadSplitsAsAWholeLineBackIntoTheFileText)
{
    const auto asList = [](const std::vector<std::u16string> &arguments) {
        QStringList list;
        for (const std::u16string &argument : arguments)
            list << toQString(argument);
        return list;
    };
    // No text here holds a double quote, since that would end the first argument early. The cases
    // cover one to three backslashes before the closing quote, blanks inside a path, joined paths
    // and the empty text.
    const QString files[] = {R"(C:\Pics)",
                             R"(C:\Pics\)",
                             R"(C:\My Pics\\)",
                             R"(\\server\share\\\)",
                             R"(a\b c\d)",
                             R"(\)",
                             R"(C:\My Pictures\a.jpg|D:\b c\)",
                             ""};
    const struct
    {
        QString action;
        QString token;
    } tails[] = {{"open", "T1"}, {{}, {}}, {"open", {}}, {{}, "T1"}};
    for (const QString &file : files) {
        for (const auto &tail : tails) {
            const HandOffRequest request{{}, {}, file, tail.action, tail.token};
            const std::u16string line = toU16String(handOffPayload(request));
            QStringList expected{"/file=" + file};
            if (!tail.action.isEmpty())
                expected << "/action=" + tail.action;
            if (!tail.token.isEmpty())
                expected << "/photo_token=" + tail.token;
            EXPECT_EQ(asList(formats::splitWindowsCommandLine(line)), expected)
                << file.toStdString();
            EXPECT_EQ(asList(platform::native::splitCommandLine(line)), expected)
                << file.toStdString();
        }
    }
}

TEST(HandOff, SourceTagDependsOnThePhotoHost)
{
    EXPECT_EQ(handOffSourceTag("menu", false), "photo_menu");
    EXPECT_EQ(handOffSourceTag("menu", true), "D_photo_menu");
    EXPECT_EQ(handOffSourceTag("", false), "photo_");
    EXPECT_EQ(handOffSourceTag("", true), "D_photo_");
}

TEST(HandOff, LauncherArgumentsAreTheSevenEntries)
{
    // Four fixed entries come first, which puts the application id at index 4 and the source at
    // index 5. An entry without a value is kept, so the positions do not shift.
    EXPECT_EQ(launcherArguments(typicalRequest(), false),
              (kFixedEntries + QStringList{"/app_id=photo2pdf", "/src=photo_menu",
                                           "/app_params=" + kTypicalPayload}));
    EXPECT_EQ(
        launcherArguments({}, true),
        (kFixedEntries + QStringList{"/app_id=", "/src=D_photo_", "/app_params=Ii9maWxlPSI="}));
    // Inserted values are not scanned for format markers.
    EXPECT_EQ(launcherArguments({"%1 %2", "%1", {}, {}, {}}, false).mid(4, 2),
              (QStringList{"/app_id=%1 %2", "/src=photo_%1"}));
}

struct CommandLineCase
{
    const char *name;
    QString program;
    QStringList arguments;
    QString commandLine;
};

const CommandLineCase kCommandLineCases[] = {
    {"program without a space", "/opt/suite/vrnlaunch.exe",
     launcherArguments(typicalRequest(), false),
     "/opt/suite/vrnlaunch.exe Run /InstanceId=JuxCloudSvr juxcloudsvrimp.dll /run_app "
     "/app_id=photo2pdf /src=photo_menu /app_params=" +
         kTypicalPayload},
    {"program with a space", "C:/Program Files/Suite/vrnlaunch.exe",
     launcherArguments(typicalRequest(), false),
     "\"C:/Program Files/Suite/vrnlaunch.exe\" Run /InstanceId=JuxCloudSvr juxcloudsvrimp.dll "
     "/run_app /app_id=photo2pdf /src=photo_menu /app_params=" +
         kTypicalPayload},
    {"program with a tab", "a\tb/vrnlaunch.exe", {"Run"}, "\"a\tb/vrnlaunch.exe\" Run"},
    {"entry with a space", "p", {"Run", "/app_id=a b"}, R"(p Run "/app_id=a b")"},
    {"entry with a tab", "p", {"/src=photo_a\tb"}, "p \"/src=photo_a\tb\""},
    {"entry with a quote", "p", {R"(/src=photo_a"b)"}, R"(p "/src=photo_a\"b")"},
    {"backslashes before a quote", "p", {R"(/app_id=a\"b)"}, R"(p "/app_id=a\\\"b")"},
    {"trailing backslash in quotes", "p", {R"(/app_id=a b\)"}, R"(p "/app_id=a b\\")"},
    {"other backslashes unchanged", "p", {R"(/app_id=C:\a\b\)"}, R"(p /app_id=C:\a\b\)"},
    {"empty entry", "p", {"Run", ""}, R"(p Run "")"},
};

class CommandLineTest : public testing::TestWithParam<CommandLineCase>
{
};

TEST_P(CommandLineTest, QuotesOnlyWhatNeedsIt)
{
    const std::optional<QString> commandLine =
        launcherCommandLine(GetParam().program, GetParam().arguments);
    ASSERT_TRUE(commandLine);
    EXPECT_EQ(*commandLine, GetParam().commandLine);
    // Comparing the text alone would not show that it can be read back; this splits it again and
    // expects the program followed by the untouched entries.
    EXPECT_EQ(split(*commandLine), QStringList{GetParam().program} + GetParam().arguments);
}

INSTANTIATE_TEST_SUITE_P(Lines, CommandLineTest, testing::ValuesIn(kCommandLineCases),
                         testsupport::CaseName());

TEST(HandOff, ProgramThatCannotBeWrittenGivesNoCommandLine)
{
    // The first argument of a Windows command line ends at its next double quote and has no way to
    // escape one, so a program name holding a quote cannot be written.
    EXPECT_FALSE(launcherCommandLine(R"(/a "b/vrnlaunch.exe)", {"Run"}));
    EXPECT_FALSE(launcherCommandLine(R"("a/vrnlaunch.exe)", {"Run"}));
}

TEST(HandOff, HostileValuesStayTheirOwnArguments)
{
    // Application id and source reach the line as text and depend on the quoting. File, action and
    // token travel inside the Base64 payload, whose characters include neither blanks nor quotes.
    const std::vector<HandOffRequest> requests = {
        {"pdf view", "a b", "x", {}, {}},
        {R"(a" /app_params="evil)", R"(x" "/app_id=evil)", R"(" /x=")", R"(\")", R"(\\")"},
        {"a\tb", R"(\\server\share\)", R"(C:\dir\)", "/action=x", " "},
        {QString::fromUtf16(u"\u65e5\u672c \u00e9"), "\"", "|", "\\", "\"\""},
    };
    for (const QString program : {"/opt/suite/vrnlaunch.exe", "/opt/my suite/vrnlaunch.exe"}) {
        for (const HandOffRequest &request : requests) {
            const QStringList arguments = launcherArguments(request, false);
            const std::optional<QString> commandLine = launcherCommandLine(program, arguments);
            ASSERT_TRUE(commandLine);
            const QStringList received = split(*commandLine);
            EXPECT_EQ(received, QStringList{program} + arguments);
            // The anchor matters: the second request has /app_params= inside its application id,
            // which must not count as an entry of its own.
            EXPECT_EQ(received.filter(QRegularExpression("^/app_params=")).size(), 1);
        }
    }
}

struct RefusalCase
{
    const char *name;
    // May carry a sixth value, the name of an option whose text could not be kept in full. The
    // request is then refused with that name, even though the remaining values look ordinary.
    HandOffRequest request;
    // Relative roots are refused, as their meaning depends on the working directory. On Windows
    // \Suite\office6 still depends on the current drive and C:Suite on that drive's working
    // directory, so both count as relative, while a UNC path is absolute. Elsewhere a drive prefix
    // is just part of a relative name.
    QString installRoot;
    QString refusal; // empty: handed over
};

// A NUL is refused in each of the five values and in the root. A lone surrogate is refused because
// it has no valid UTF-8 form, whereas a complete pair passes. A double quote is refused in the
// file text, which the payload encloses without escaping: C:\a" /action=del "b would be read back
// as the file C:\a, an action del and a further argument b.
const RefusalCase kRefusalCases[] = {
    {"typical request", typicalRequest(), kRoot, {}},
    {"empty request", {}, kRoot, {}},
    {"quotes outside the file text", {R"(a"b)", R"(c"d)", "f", R"(e"f)", R"(g"h)"}, kRoot, {}},
    {"no installation root", typicalRequest(), {}, "hand-off refused: no installation root"},
    {"relative installation root", typicalRequest(), "sub",
     "hand-off refused: the installation root \"sub\" is not an absolute path"},
    {"installation root above the working directory", typicalRequest(), R"(..\x)",
     "hand-off refused: the installation root \"..\\x\" is not an absolute path"},
#ifdef _WIN32
    {"installation root on the working drive's root", typicalRequest(), R"(\Suite\office6)",
     "hand-off refused: the installation root \"\\Suite\\office6\" is not an absolute path"},
    {"installation root in a drive's working directory", typicalRequest(), "C:Suite",
     "hand-off refused: the installation root \"C:Suite\" is not an absolute path"},
    {"UNC installation root", typicalRequest(), R"(\\server\share\office6)", {}},
    {"installation root with a drive and a slash", typicalRequest(), "d:/Suite/office6", {}},
#else
    {"installation root with a drive", typicalRequest(), "C:/Suite/office6",
     "hand-off refused: the installation root \"C:/Suite/office6\" is not an absolute path"},
#endif
    {"NUL in the application id",
     {"photo" + kNul + "2pdf", "menu", "a.jpg", {}, {}},
     kRoot,
     "hand-off refused: a text holds a NUL character"},
    {"NUL in the source",
     {"photo2pdf", "me" + kNul + "nu", "a.jpg", {}, {}},
     kRoot,
     "hand-off refused: a text holds a NUL character"},
    {"NUL in the file text",
     {"photo2pdf", "menu", "a" + kNul + ".jpg", {}, {}},
     kRoot,
     "hand-off refused: a text holds a NUL character"},
    {"NUL in the action",
     {"photo2pdf", "menu", "a.jpg", kNul, {}},
     kRoot,
     "hand-off refused: a text holds a NUL character"},
    {"NUL in the token",
     {"photo2pdf", "menu", "a.jpg", {}, "t" + kNul},
     kRoot,
     "hand-off refused: a text holds a NUL character"},
    {"NUL in the installation root", typicalRequest(), kRoot + kNul + "x",
     "hand-off refused: a text holds a NUL character"},
    {"trailing backslashes in the file text",
     {"photo2pdf", "menu", R"(C:\Pics\\)", {}, {}},
     kRoot,
     {}},
    {"lone surrogate in the file text",
     {"photo2pdf", "menu", QChar(0xd83d) + QString(".jpg"), {}, {}},
     kRoot,
     "hand-off refused: a text holds a lone surrogate"},
    {"lone low surrogate in the application id",
     {"photo2pdf" + QString(QChar(0xde00)), "menu", "a.jpg", {}, {}},
     kRoot,
     "hand-off refused: a text holds a lone surrogate"},
    {"lone surrogate in the token",
     {"photo2pdf", "menu", "a.jpg", {}, QString(QChar(0xdfff))},
     kRoot,
     "hand-off refused: a text holds a lone surrogate"},
    {"surrogate pair",
     {"photo2pdf", "menu", QString::fromUtf16(u"\U0001F600.png"), {}, {}},
     kRoot,
     {}},
    {"value that lost characters on its way to text",
     {"photo2pdf", "menu", "a", {}, {}, "file"},
     kRoot,
     "hand-off refused: the value of \"file\" loses characters as text"},
    {"quote in the file text",
     {"photo2pdf", "menu", R"(C:\a" /action=del "b)", {}, {}},
     kRoot,
     "hand-off refused: the file text holds a double quote"},
};

class RefusalTest : public testing::TestWithParam<RefusalCase>
{
};

TEST_P(RefusalTest, RefusesOnlyWhatWouldNotArriveAsGiven)
{
    // The message must match in full, wording included. Qt treats a null and an empty QString as
    // equal, so {} stands for a request that is accepted.
    EXPECT_EQ(handOffRefusal(GetParam().request, GetParam().installRoot), GetParam().refusal);
}

INSTANTIATE_TEST_SUITE_P(Requests, RefusalTest, testing::ValuesIn(kRefusalCases),
                         testsupport::CaseName());

} // namespace
