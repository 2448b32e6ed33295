/*
 * Drives the runner inside the test process, with a recorder in place of real process starts. A
 * launching test installs a RecordingCalls through ScopedCalls, calls run() with a map, splits the
 * recorded command line back into arguments and decodes the last one to compare the payload. A
 * refusal shows as false from run() together with an empty record. The other tests call the CAD
 * filter or the map reader directly, or inspect the private class's meta-object, and need no
 * recorder.
 */
#include "formats/cmdline.h"
#include "platform/calls.h"
#include "runner/kphotopluginrunner.h"
#include "runner/kphotopluginrunner_p.h"
#include "support/temporaryhome.h"

#include <QByteArray>
#include <QMetaMethod>
#include <QString>

#include <gtest/gtest.h>

namespace {

PHOTOPLUGIN_TEMPORARY_HOME();

struct CadCase
{
    // Describes the case and, once cleaned up below, becomes part of the test's name, so it must
    // stay unique.
    const char *name;
    QString files;
    QString kept;
};

class CadFilterTest : public testing::TestWithParam<CadCase>
{
};

TEST_P(CadFilterTest, KeepsOnlyDrawings)
{
    EXPECT_EQ(filterCadFiles(GetParam().files), GetParam().kept);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CadFilterTest,
    testing::Values(CadCase{"mixed", "a.DWG|b.jpg|c.dxf", "a.DWG|c.dxf"},
                    CadCase{"none", "b.jpg", ""}, CadCase{"empty", "", ""},
                    CadCase{"empty segments dropped", "|a.dwg||", "a.dwg"},
                    CadCase{"later suffix wins", "plan.dwg.bak|site.plan.dxf", "site.plan.dxf"},
                    CadCase{"trailing dot", "name.|x.Dxf", "x.Dxf"},
                    CadCase{"suffix of the file name only", "C:/x.dwg/readme|C:/d.x/y.dwg",
                            "C:/d.x/y.dwg"},
                    CadCase{"repetitions", "a.dwg|b.png|a.dwg|b.png", "a.dwg|a.dwg"},
                    CadCase{"no suffix", "dwg|.dwg", ".dwg"}),
    [](const testing::TestParamInfo<CadCase> &instance) {
        std::string name;
        // GoogleTest accepts only letters, digits and underscores here, so "trailing dot" becomes
        // "trailing_dot". The cast is needed because isalnum is undefined for negative char
        // values.
        for (const char c : std::string(instance.param.name))
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

// Records the launcher starts instead of making them.
class RecordingCalls : public platform::Calls
{
public:
    bool startProcess(const std::u16string &commandLine, const std::vector<std::u16string> &,
                      const std::u16string &) override
    {
        lines.push_back(commandLine);
        // Reports success, so a false from run() in these tests comes from the runner's own
        // refusal and not from a failed start.
        return true;
    }
    std::vector<std::u16string> lines;
};

// Runs with an installation root in the user's settings, an absolute path of the system's.
class RunnerTest : public testing::Test
{
protected:
    // Runs once before the first test of the suite, so its tests share one root. The path differs
    // by system because a Windows path needs a drive letter to be absolute.
    static void SetUpTestSuite()
    {
#ifdef _WIN32
        testsupport::TemporaryHome::setInstallRoot(QSettings::UserScope, "C:/suite/office6");
#else
        testsupport::TemporaryHome::setInstallRoot(QSettings::UserScope, "/opt/suite/office6");
#endif
    }
};

std::vector<QString> launcherArguments(const std::u16string &line)
{
    // Splits by the Windows rules whatever system the test runs on; the program comes first, so
    // the arguments proper start at index 1.
    std::vector<QString> arguments;
    for (const std::u16string &argument : formats::splitWindowsCommandLine(line))
        arguments.push_back(QString::fromStdU16String(argument));
    return arguments;
}

QString payload(const QString &argument)
{
    // The first 12 characters are "/app_params=", and the rest is Base64 of UTF-8 text.
    return QString::fromUtf8(QByteArray::fromBase64(argument.mid(12).toLatin1()));
}

TEST_F(RunnerTest, HandsTheMapOverWithCadFiltering)
{
    RecordingCalls calls;
    platform::ScopedCalls scope(calls);
    KPhotoPluginRunner runner;
    // Since appId is cadedit, b.jpg is dropped, while a.DWG stays because the suffix is compared
    // without regard to case. The src value gains the prefix "photo_", and the unknown key "other"
    // leaves no trace in the payload.
    const QVariantMap params{{"appId", "cadedit"},          {"src", "menu"},
                             {"file", "a.DWG|b.jpg|c.dxf"}, {"action", "edit"},
                             {"photo_token", "t1"},         {"other", "ignored"}};
    ASSERT_TRUE(runner.run("picferry", params));
    ASSERT_EQ(calls.lines.size(), 1u);
    const std::vector<QString> arguments = launcherArguments(calls.lines[0]);
    ASSERT_EQ(arguments.size(), 8u);
    EXPECT_EQ(arguments[1], "Run");
    EXPECT_EQ(arguments[5], "/app_id=cadedit");
    EXPECT_EQ(arguments[6], "/src=photo_menu");
    EXPECT_EQ(payload(arguments[7]), "\"/file=a.DWG|c.dxf\" /action=edit /photo_token=t1");
}

TEST_F(RunnerTest, OtherIdsAndMissingKeysPassThrough)
{
    RecordingCalls calls;
    platform::ScopedCalls scope(calls);
    KPhotoPluginRunner runner;
    // The id is matched by exact case, so CADEDIT gets no filtering and even the empty segment in
    // "b.jpg||c.png" survives.
    ASSERT_TRUE(runner.run("picferry", {{"appId", "CADEDIT"}, {"file", "b.jpg||c.png"}}));
    ASSERT_TRUE(runner.run("picferry", {{"file", QVariantList{1, 2}}})); // no text form
    // An empty map is no error: the launcher still starts, with an empty id and an empty file
    // list.
    ASSERT_TRUE(runner.run("picferry", {}));
    // A byte array of UTF-8 and values of other types become their text whole.
    ASSERT_TRUE(runner.run(
        "picferry",
        {{"file", QByteArray("C:\\\xc3\xa9t\xc3\xa9\\")}, {"action", 42}, {"photo_token", 0.5}}));
    ASSERT_EQ(calls.lines.size(), 4u);
    EXPECT_EQ(payload(launcherArguments(calls.lines[3])[7]),
              QString::fromUtf16(u"\"/file=C:\\\u00e9t\u00e9\\\" /action=42 /photo_token=0.5"));
    EXPECT_EQ(payload(launcherArguments(calls.lines[0])[7]), "\"/file=b.jpg||c.png\"");
    EXPECT_EQ(payload(launcherArguments(calls.lines[1])[7]), "\"/file=\"");
    EXPECT_EQ(launcherArguments(calls.lines[2])[5], "/app_id=");
    EXPECT_EQ(launcherArguments(calls.lines[2])[7], "/app_params=Ii9maWxlPSI=");
}

TEST_F(RunnerTest, HostValuesNeverSplitIntoExtraArguments)
{
    RecordingCalls calls;
    platform::ScopedCalls scope(calls);
    KPhotoPluginRunner runner;
    // The quote and the spaces would end the argument early if passed on raw. The count of eight
    // shows that the id stayed whole and that no second /app_params slipped in.
    ASSERT_TRUE(runner.run("picferry", {{"appId", "a b\" /app_params=x"}, {"src", "my src"}}));
    const std::vector<QString> arguments = launcherArguments(calls.lines.at(0));
    ASSERT_EQ(arguments.size(), 8u);
    EXPECT_EQ(arguments[5], "/app_id=a b\" /app_params=x");
    EXPECT_EQ(arguments[6], "/src=photo_my src");
}

TEST_F(RunnerTest, ValuesThatWouldNotArriveAsGivenStartNothing)
{
    RecordingCalls calls;
    platform::ScopedCalls scope(calls);
    KPhotoPluginRunner runner;
    const QString nul(QChar(u'\0'));
    // One bad value is enough to refuse the whole request, even beside sound ones. The file value
    // with quotes belongs here because it would close the quoted /file item in the payload and add
    // an /action of its own.
    const QVariantMap maps[] = {
        {{"appId", "photo2pdf" + nul + "x"}, {"file", "a.jpg|b.jpg"}},
        {{"appId", "photo2pdf"}, {"src", "menu" + nul}, {"file", "a.jpg"}},
        {{"appId", "photo2pdf"}, {"file", "a.jpg|b" + nul + ".jpg"}},
        {{"appId", "photo2pdf"}, {"file", R"(C:\a" /action=del "b)"}},
        // Qt's conversion of a byte array stops at a NUL and replaces what is not UTF-8.
        {{"appId", "photo2pdf"}, {"file", QByteArray("a\0b", 3)}},
        {{"appId", QByteArray("photo2pdf\0x", 11)}, {"file", "a.jpg"}},
        {{"appId", "photo2pdf"}, {"action", QByteArray("\xff")}},
        {{"appId", "photo2pdf"}, {"photo_token", QByteArray("t\xed\xa0\x80")}},
        // UTF-8 has no lone surrogate: the payload would hold "?" instead.
        {{"appId", "photo2pdf"}, {"file", QString(QChar(0xd800)) + ".jpg"}},
        {{"appId", QString("p") + QChar(0xdc00)}, {"file", "a.jpg"}},
    };
    for (const QVariantMap &params : maps)
        EXPECT_FALSE(runner.run("picferry", params))
            << params.value("file").toString().toStdString();
    EXPECT_TRUE(calls.lines.empty());
}

// Of several values that lose characters, the refusal names the first the runner reads (src,
// appId, file, action, photo_token), whatever the map's own order.
TEST(RunnerMapTest, OfTwoLossyValuesTheRefusalNamesTheFirst)
{
    // The explicit length keeps the NUL and the b; built from the literal alone, the array would
    // end after the a.
    const QByteArray nul("a\0b", 3);
    const QByteArray notUtf8("\xff");
    // QVariantMap sorts by key, so walking the map would meet "action" before "file". The first
    // two cases expect "file" all the same, which fails if the values are ever read in map order.
    const struct
    {
        QVariantMap params;
        const char *named;
    } cases[] = {
        {{{"file", nul}, {"action", notUtf8}}, "file"},
        {{{"action", nul}, {"file", notUtf8}}, "file"},
        {{{"src", notUtf8}, {"appId", nul}, {"photo_token", nul}}, "src"},
        {{{"appId", nul}, {"photo_token", notUtf8}}, "appId"},
    };
    for (const auto &c : cases) {
        // The refusal names lossyKey (the hand-off's own tests check its words).
        EXPECT_EQ(handOffRequestFromMap(c.params).lossyKey, c.named);
    }
}

TEST_F(RunnerTest, OnlyPicferryRuns)
{
    RecordingCalls calls;
    platform::ScopedCalls scope(calls);
    KPhotoPluginRunner runner;
    // The name must match exactly: other case or a trailing space is refused, although the map
    // itself is fine.
    for (const char *name : {"Picferry", "PICFERRY", "picferry ", "", "other"})
        EXPECT_FALSE(runner.run(name, {{"appId", "photo2pdf"}})) << name;
    EXPECT_TRUE(calls.lines.empty());
}

TEST_F(RunnerTest, PrivatePartHasAnEmptyMetaObject)
{
    const QMetaObject &meta = KPhotoPluginRunnerPrivate::staticMetaObject;
    EXPECT_STREQ(meta.className(), "KPhotoPluginRunnerPrivate");
    EXPECT_EQ(meta.superClass(), &QObject::staticMetaObject);
    // A count equal to the offset means that nothing is declared beyond what QObject already has.
    EXPECT_EQ(meta.methodCount(), meta.methodOffset());
    EXPECT_EQ(meta.propertyCount(), meta.propertyOffset());
}

} // namespace
