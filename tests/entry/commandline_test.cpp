/*
 * Checks how parseCommandLine turns one UTF-16 text into an entry mode, an option map and a list
 * of files. A table of texts runs through one parameterized test, which starts each case with
 * empty containers, so splitting and interpretation are judged together. Two further tests cover
 * containers that already hold entries and a recorded splitter whose answer is fixed in advance.
 */
#include "entry/commandline.h"

#include "support/qtprinting.h"
#include "support/recordingcalls.h"
#include "support/testname.h"

#include <gtest/gtest.h>

namespace {

struct ParseCase
{
    const char *name;
    // A string object with its own length lets a case carry text past a zero. The last case gives
    // the length 14 for that reason: ten characters of /photo2pdf, a blank, a, the zero and b.
    std::u16string commandLine;
    EntryMode mode;
    OptionMap options;
    QStringList files;
};

// Must stay above the table, because objects of one file are initialised in the order of their
// definitions and the cases copy this key.
const QString kAppId = QStringLiteral("appId");

// Exact /photo arguments are discarded first, then the first argument left decides the mode. So
// /photo /pdfview /photo a.jpg /photo leaves /pdfview and a.jpg, which gives NamedApp, the appId
// pdfview and one file. A slash argument later in the line cannot change the mode, and without an
// equals sign it is dropped. An option is split at its first equals sign, so -a=b=c stores b=c
// under a.
const ParseCase kParseCases[] = {
    {"empty text", u"", DefaultApp, {}, {}},
    {"blanks only", u"  \t", DefaultApp, {}, {QString()}},
    {"photo switches only", u"/photo /photo", DefaultApp, {}, {}},
    {"photo switches anywhere",
     u"/photo /pdfview /photo a.jpg /photo",
     NamedApp,
     {{kAppId, "pdfview"}},
     {"a.jpg"}},
    {"photo switch is case-sensitive", u"/Photo", NamedApp, {{kAppId, "Photo"}}, {}},
    {"photo switch in capitals", u"/PHOTO", NamedApp, {{kAppId, "PHOTO"}}, {}},
    {"clock switch in any case",
     u"/SyncSystemTime -internettime=5 -localtime=3",
     ClockSync,
     {{"internettime", "5"}, {"localtime", "3"}},
     {}},
    {"clock switch with a value is an app id",
     u"/syncsystemtime=1",
     NamedApp,
     {{kAppId, "syncsystemtime=1"}},
     {}},
    {"clock switch not first is dropped",
     uR"(C:\a.jpg /syncsystemtime)",
     DefaultApp,
     {},
     {R"(C:\a.jpg)"}},
    {"named app with a file",
     uR"(/photo2pdf C:\a.jpg)",
     NamedApp,
     {{kAppId, "photo2pdf"}},
     {R"(C:\a.jpg)"}},
    {"mode argument only first", uR"(C:\a.jpg /pdfview)", DefaultApp, {}, {R"(C:\a.jpg)"}},
    {"appId option replaces the mode", u"/pdfview -appId=other", NamedApp, {{kAppId, "other"}}, {}},
    {"appId option with slash replaces the mode",
     u"/pdfview /appId=other",
     NamedApp,
     {{kAppId, "other"}},
     {}},
    {"appId option in default mode is stored",
     u"-appId=other",
     DefaultApp,
     {{kAppId, "other"}},
     {}},
    {"keys are case-sensitive",
     u"/pdfview -appid=x",
     NamedApp,
     {{kAppId, "pdfview"}, {"appid", "x"}},
     {}},
    {"bare slash gives an empty app id", u"/ a", NamedApp, {{kAppId, ""}}, {"a"}},
    {"option first in default mode", u"-src=menu a.jpg", DefaultApp, {{"src", "menu"}}, {"a.jpg"}},
    {"value keeps further equals", u"x -a=b=c", DefaultApp, {{"a", "b=c"}}, {"x"}},
    {"empty value", u"x -k=", DefaultApp, {{"k", ""}}, {"x"}},
    {"malformed options are dropped", u"x -=x /=y -flag /flag - /", DefaultApp, {}, {"x"}},
    {"last value wins", u"x -src=one /src=two", DefaultApp, {{"src", "two"}}, {"x"}},
    {"only one marker is removed", u"x --level=3", DefaultApp, {{"-level", "3"}}, {"x"}},
    {"typical request",
     uR"(/photo2pdf "C:\My Pictures\a.jpg" -src=menu)",
     NamedApp,
     {{kAppId, "photo2pdf"}, {"src", "menu"}},
     {R"(C:\My Pictures\a.jpg)"}},
    {"quoted option value",
     uR"(x "-src=a b" -action="c d")",
     DefaultApp,
     {{"src", "a b"}, {"action", "c d"}},
     {"x"}},
    {"files keep order and duplicates", u"b a b", DefaultApp, {}, {"b", "a", "b"}},
    {"empty quoted argument is a file", uR"(x "")", DefaultApp, {}, {"x", ""}},
    {"quoted first argument can be the mode",
     uR"("/photo2pdf" a)",
     NamedApp,
     {{kAppId, "photo2pdf"}},
     {"a"}},
    {"first argument is taken verbatim", uR"(/a\"b c)", NamedApp, {{kAppId, R"(a\"b)"}}, {"c"}},
    {"leading blank gives an empty first argument", u" /photo2pdf a", DefaultApp, {}, {"", "a"}},
    {"non-ascii",
     u"/photo2pdf \u00e9t\u00e9.jpg -src=\u65e5\u672c",
     NamedApp,
     {{kAppId, "photo2pdf"}, {"src", QString::fromUtf16(u"\u65e5\u672c")}},
     {QString::fromUtf16(u"\u00e9t\u00e9.jpg")}},
    {"text after a zero is not read",
     std::u16string(u"/photo2pdf a\0b", 14),
     NamedApp,
     {{kAppId, "photo2pdf"}},
     {"a"}},
};

class ParseTest : public testing::TestWithParam<ParseCase>
{
};

TEST_P(ParseTest, GivesModeOptionsAndFiles)
{
    OptionMap options;
    QStringList files;
    // Just a pointer is passed, so the parser has to find the end of the text by its first zero.
    EXPECT_EQ(parseCommandLine(GetParam().commandLine.c_str(), options, files), GetParam().mode);
    EXPECT_EQ(options, GetParam().options);
    EXPECT_EQ(files, GetParam().files);
}

INSTANTIATE_TEST_SUITE_P(Grammar, ParseTest, testing::ValuesIn(kParseCases),
                         testsupport::CaseName());

TEST(ParseCommandLine, AddsToWhatTheCallerHolds)
{
    OptionMap options{{"src", "old"}, {"keep", "1"}};
    QStringList files{"first"};
    EXPECT_EQ(parseCommandLine(u"/pdfview -src=new second", options, files), NamedApp);
    // src is overwritten, keep survives and appId is added beside them.
    EXPECT_EQ(options, (OptionMap{{"src", "new"}, {"keep", "1"}, {kAppId, "pdfview"}}));
    EXPECT_EQ(files, (QStringList{"first", "second"}));

    // An empty text leaves the two files from the call above in place.
    EXPECT_EQ(parseCommandLine(u"", options, files), DefaultApp);
    EXPECT_EQ(files.size(), 2);
}

// The arguments are the platform's split of the text; an empty text is not given to it.
TEST(ParseCommandLine, SplitsThroughTheSeam)
{
    testsupport::RecordingCalls fake;
    // The blanks inside a b and -src=x y show that the arguments are not split a second time.
    fake.splitAnswer = std::vector<std::u16string>{u"/pdfview", u"/photo", u"a b", u"-src=x y"};
    const platform::ScopedCalls scoped(fake);
    OptionMap options;
    QStringList files;
    EXPECT_EQ(parseCommandLine(u"as the platform splits it", options, files), NamedApp);
    EXPECT_EQ(options, (OptionMap{{kAppId, "pdfview"}, {"src", "x y"}}));
    EXPECT_EQ(files, QStringList{"a b"});
    EXPECT_EQ(parseCommandLine(u"", options, files), DefaultApp);
    // A single recorded text after two calls proves that the empty one was answered without the
    // splitter.
    EXPECT_EQ(fake.splitTexts, std::vector<std::u16string>{u"as the platform splits it"});
}

} // namespace
