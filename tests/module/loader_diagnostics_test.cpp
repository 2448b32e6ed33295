// photoplugin-run as a user meets it: why nothing started, the verbose output, the dry run
// against what the stand-in launcher then receives, and settings files written by hand.
#include "standinsuite.h"

#include "formats/cmdline.h"

#include <QFile>

#include <sys/stat.h>

namespace {

// Runs the loader as a process of its own and judges it by its exit status and its collected
// output. settingsHome() writes an Office.conf for one case and returns the environment that
// points the loader at it; a run without that environment uses the one of this test program.
// field() reads the labelled lines of a dry run, which can then be compared with the record the
// launcher writes in a real run. Where a hand-off is expected, the test waits for that record
// after the loader has ended.
PHOTOPLUGIN_TEMPORARY_HOME();

using Env = std::vector<std::pair<std::string, std::string>>;

class LoaderDiagnosticsTest : public StandInSuiteTest
{
protected:
    static HostRun loader(const std::vector<std::string> &arguments, const Env &env = {})
    {
        // No --module is given, so these runs use the module that lies beside the loader.
        std::vector<std::string> argv{LOADER_PATH};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        return runHost(argv, outputFile(), env);
    }

    // A settings home of its own below name whose Office.conf holds text exactly as given,
    // with "BASE" replaced by that home's folder.
    static Env settingsHome(const QString &name, const QByteArray &text)
    {
        const QString base = testsupport::TemporaryHome::current().path(name);
        QDir().mkpath(base + "/config/torvanel");
        QFile settings(base + "/config/torvanel/Office.conf");
        EXPECT_TRUE(settings.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The folder's path goes into the text without escaping, so a case name must not hold what
        // the settings format treats specially: a comma, for example, would turn an unquoted value
        // into a list. Spaces are fine.
        settings.write(QByteArray(text).replace("BASE", QFile::encodeName(base)));
        // Only the user's settings folder is replaced; XDG_CONFIG_DIRS stays as inherited. The
        // file is closed when this function returns, so its text is on disk before the caller
        // starts the loader.
        return {{"XDG_CONFIG_HOME", QFile::encodeName(base + "/config").toStdString()}};
    }

    static QString base(const QString &name)
    {
        return testsupport::TemporaryHome::current().path(name);
    }

    // The value after "name: " on the line of output that starts so.
    static QString field(const QByteArray &output, const QString &name)
    {
        // The first match wins. The colon belongs to the prefix, so "argument 1" does not match
        // the line of "argument 10".
        for (const QString &line : QString::fromUtf8(output).split('\n'))
            if (line.startsWith(name + ": "))
                return line.mid(name.size() + 2);
        // Gives a text that names the absent line, so a failed comparison shows which one was not
        // printed.
        return "(no " + name + ")";
    }
};

TEST_F(LoaderDiagnosticsTest, FailedHandOffSaysInOneLineWhichLauncherAndWhy)
{
    const struct
    {
        const char *name;
        bool makeLauncher;
        // Used only when makeLauncher is set; the other cases leave it 0.
        mode_t launcherMode;
        QByteArray settings;
        QString reason;
    } cases[] = {
        {"missing", false, 0, "[6.0]\nCommon\\InstallRoot=BASE/suite/office6\n",
         "suite/vrnlaunch.exe: missing"},
        {"not executable", true, 0644, "[6.0]\nCommon\\InstallRoot=BASE/suite/office6\n",
         "suite/vrnlaunch.exe: not executable"},
        {"no setting", false, 0, "[6.0]\nCommon\\Other=1\n",
         "no \"InstallRoot\" setting: write the key 6.0/Common/InstallRoot in "},
    };
    for (const auto &c : cases) {
        const Env env = settingsHome(c.name, c.settings);
        // The office6 folder exists in each case, so what is wrong is the launcher or the setting
        // and not the root. The launcher belongs one level above it: suite/office6 leads to
        // suite/vrnlaunch.exe.
        QDir().mkpath(base(c.name) + "/suite/office6");
        const QString launcherFile = base(c.name) + "/suite/vrnlaunch.exe";
        if (c.makeLauncher) {
            QFile::copy(VRNLAUNCH_PATH, launcherFile);
            // The copy takes over the permissions of the original, so the execute bits have to be
            // removed afterwards.
            chmod(QFile::encodeName(launcherFile).constData(), c.launcherMode);
        }
        const HostRun result = loader({"/photo2pdf", "a.jpg"}, env);
        EXPECT_EQ(result.status, 1) << c.name;
        // Trimming removes the final line end, which would otherwise count as a second, empty
        // line. Empty output still gives one element, and the prefix check below then fails.
        const QList<QByteArray> lines = result.output.trimmed().split('\n');
        EXPECT_EQ(lines.size(), 1) << c.name << ": " << result.output.toStdString();
        EXPECT_TRUE(lines.last().startsWith("photoplugin-run: nothing started: "))
            << result.output.toStdString();
        // A launcher is named only when there is a setting to find it from.
        EXPECT_EQ(lines.last().contains("launcher /"), c.settings.contains("InstallRoot"))
            << result.output.toStdString();
        EXPECT_TRUE(result.output.contains(c.reason.toUtf8())) << result.output.toStdString();
    }
}

TEST_F(LoaderDiagnosticsTest, VerboseAndTheVariableShowTheModulesDebugLines)
{
    // The suite folder is not created, so the root is read and the start then fails: one run shows
    // both debug lines.
    const Env env = settingsHome("verbose", "[6.0]\nCommon\\InstallRoot=BASE/suite/office6\n");
    Env variable = env;
    variable.emplace_back("PHOTOPLUGIN_DEBUG_STDERR", "1");
    const QByteArray read =
        "photoplugin: InstallRoot=\"" + QFile::encodeName(base("verbose")) + "/suite/office6\"";
    // The long option, the short option and the environment variable must each bring out the same
    // lines.
    for (const auto &[arguments, environment] :
         std::vector<std::pair<std::vector<std::string>, Env>>{
             {{"--verbose", "/photo2pdf", "a.jpg"}, env},
             {{"-v", "/photo2pdf", "a.jpg"}, env},
             {{"/photo2pdf", "a.jpg"}, variable}}) {
        const HostRun result = loader(arguments, environment);
        EXPECT_EQ(result.status, 1);
        EXPECT_TRUE(result.output.contains(read)) << result.output.toStdString();
        EXPECT_TRUE(result.output.contains("photoplugin: create process failed\n"))
            << result.output.toStdString();
    }
    // The colon directly after the name matters: the loader's own lines begin with
    // "photoplugin-run: " and do not match, so its failure line may still be there.
    EXPECT_FALSE(loader({"/photo2pdf", "a.jpg"}, env).output.contains("photoplugin: "));
}

TEST_F(LoaderDiagnosticsTest, ShortHelpIsTheHelpUnlessAfterTheOptionsEnd)
{
    const QByteArray help = loader({"--help"}).output;
    EXPECT_EQ(loader({"-h"}).output, help);
    // After "--" the text -h is an argument for the module, which hands off even without a file;
    // status 0 and the record show that the launcher was started.
    const HostRun passedOn = loader({"--", "-h"});
    EXPECT_EQ(passedOn.status, 0);
    EXPECT_FALSE(passedOn.output.contains("usage"));
    EXPECT_TRUE(testsupport::waitForLauncherRecord(recordPath()).found);
}

TEST_F(LoaderDiagnosticsTest, AbsolutePathOfAFileIsWarnedAboutAndStillPassedOn)
{
    const QString file = QDir(base(".")).canonicalPath() + "/picture.jpg";
    // The file has to exist, since the warning is about existing files: /no/such/file.jpg below
    // draws none, and neither does the relative picture.jpg, which leaves a count of one.
    QFile(file).open(QIODevice::WriteOnly);
    const HostRun result =
        loader({"/photo2pdf", file.toStdString(), "picture.jpg", "/no/such/file.jpg"});
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(result.output.contains(
        ("photoplugin-run: warning: " + file + " is read as an option or a mode").toUtf8()))
        << result.output.toStdString();
    EXPECT_EQ(result.output.count("warning"), 1) << result.output.toStdString();
    // Both arguments with a leading slash are missing from the payload, which is the loss the
    // warning tells the user about.
    EXPECT_EQ(payloadOf(testsupport::waitForLauncherRecord(recordPath())), "\"/file=picture.jpg\"");
}

TEST_F(LoaderDiagnosticsTest, DryRunPrintsWhatTheLauncherThenReceives)
{
    // Each argument is hard to quote or encode in its own way: spaces in the mode, in a file name
    // and in a value, non-ASCII letters, two backslashes at the end, and a double quote inside a
    // value.
    const std::vector<std::string> request = {"/pdf view",    "C:\\Bilder\\\xc3\xa9t\xc3\xa9 1.jpg",
                                              "b\\\\",        "-src=a b",
                                              "-action=edit", "-photo_token=t\"1"};
    std::vector<std::string> dryRun{"--dry-run"};
    dryRun.insert(dryRun.end(), request.begin(), request.end());
    const HostRun plan = loader(dryRun);
    EXPECT_EQ(plan.status, 0) << plan.output.toStdString();
    // This check has to come before the real run below, which writes the record.
    EXPECT_FALSE(QFile::exists(recordPath())) << "the dry run started the launcher";

    ASSERT_EQ(loader(request).status, 0);
    const testsupport::LauncherRecord record = testsupport::waitForLauncherRecord(recordPath());
    ASSERT_TRUE(record.found);
    QStringList split;
    // Splitting the printed command line by the Windows rules must give back the program followed
    // by the arguments the launcher recorded, so a quoting mistake shows up as a different split.
    for (const std::u16string &argument :
         formats::splitWindowsCommandLine(field(plan.output, "command line").toStdU16String()))
        split << QString::fromStdU16String(argument);
    EXPECT_EQ(split, QStringList{record.program} + record.arguments);
    // Argument 0 is the program itself, so the numbers printed by the dry run match the indexes of
    // split.
    for (int i = 0; i < split.size(); ++i)
        EXPECT_EQ(field(plan.output, "argument " + QString::number(i)), split[i]);
    EXPECT_EQ(field(plan.output, "launcher"), record.program);
    EXPECT_EQ(field(plan.output, "working directory"), record.workingDirectory);
    EXPECT_EQ(field(plan.output, "payload"), payloadOf(record));
    EXPECT_EQ(field(plan.output, "InstallRoot"), '"' + base(".") + "/Demo Suite/office6\"");
    EXPECT_EQ(field(plan.output, "scope"), "user");
}

TEST_F(LoaderDiagnosticsTest, DryRunOfABrokenInstallationSaysWhyAndStartsNothing)
{
    // The settings file exists but is empty, so there is no root and no scope to name.
    const Env env = settingsHome("dry broken", "");
    const HostRun plan = loader({"--dry-run", "/photo2pdf"}, env);
    // The same status as a real hand-off that fails; a dry run that finds a working installation
    // ends with 0.
    EXPECT_EQ(plan.status, 1);
    EXPECT_EQ(field(plan.output, "InstallRoot"), "(none)");
    EXPECT_EQ(field(plan.output, "scope"), "none");
    EXPECT_TRUE(field(plan.output, "would fail").contains("no \"InstallRoot\" setting"));
}

// The dry run and the verbose run name the file that answered and its scope, with Qt's fallbacks
// within a scope labelled so: the system's own file (the first system folder's) is no fallback,
// a further system folder's file and the user's organisation file are.
TEST_F(LoaderDiagnosticsTest, DryRunNamesTheFileThatAnsweredAndItsScope)
{
    const struct
    {
        const char *name;
        const char *file; // below the case's folder
        const char *scope;
    } cases[] = {
        {"first system folder", "system/torvanel/Office.conf", "system"},
        {"second system folder", "system2/torvanel/Office.conf",
         "system (through a fallback file)"},
        {"user's organisation file", "config/torvanel.conf", "user (through a fallback file)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has a folder to itself holding a single settings file, so no other file of the
        // case can answer first.
        const QString folder = base(QString("answered ") + c.name);
        const QString file = folder + "/" + c.file;
        QDir().mkpath(QFileInfo(file).path());
        QDir().mkpath(folder + "/config");
        QFile settings(file);
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly | QIODevice::Truncate));
        settings.write("[6.0]\nCommon\\InstallRoot=" + QFile::encodeName(folder) +
                       "/suite/office6\n");
        // The loader starts while this object is still in scope, so the text must be written out
        // here; otherwise it could read an empty file.
        settings.close();
        // Both variables are replaced, so settings of the machine or of the fixture cannot answer
        // instead. The order in XDG_CONFIG_DIRS makes system the first folder and system2 the
        // second.
        const Env env{{"XDG_CONFIG_HOME", QFile::encodeName(folder + "/config").toStdString()},
                      {"XDG_CONFIG_DIRS",
                       QFile::encodeName(folder + "/system:" + folder + "/system2").toStdString()}};
        const HostRun plan = loader({"--dry-run", "/photo2pdf"}, env);
        EXPECT_EQ(field(plan.output, "InstallRoot"), '"' + folder + "/suite/office6\"");
        EXPECT_EQ(field(plan.output, "scope"), c.scope);
        EXPECT_EQ(field(plan.output, "settings"), file);
        const HostRun verbose = loader({"-v", "/photo2pdf"}, env);
        // The expected text runs up to the line end, so a fallback label that is missing fails and
        // so does one that should not be there.
        EXPECT_TRUE(verbose.output.contains(
            "/suite/office6\" from " + QFile::encodeName(file) +
            (QString(c.scope).contains("fallback") ? " (through a fallback file)\n" : "\n")))
            << verbose.output.toStdString();
    }
}

// Hand-written settings are UTF-8, and a quoted value keeps commas, semicolons and escaped
// quotes; files Qt wrote itself (escapes for anything beyond ASCII) read as before.
TEST_F(LoaderDiagnosticsTest, HandWrittenSettingsNameTheInstallation)
{
    // The folder and the setting must name the same place in different spellings. In "qt escapes"
    // the setting has \xe9 and \x65e5, the code points U+00E9 and U+65E5, while the folder's name
    // holds their UTF-8 bytes c3 a9 and e6 97 a5.
    const struct
    {
        const char *home;
        QByteArray folder;     // the suite folder, UTF-8
        QByteArray settingsOf; // the settings line's value for BASE/folder/office6
    } cases[] = {
        {"accent", "Suite \xc3\xa9t\xc3\xa9", "BASE/Suite \xc3\xa9t\xc3\xa9/office6"},
        {"quoted accent", "Suite \xc3\xa9", "\"BASE/Suite \xc3\xa9/office6\""},
        {"qt escapes", "Suite \xc3\xa9\xe6\x97\xa5", "BASE/Suite \\xe9\\x65e5/office6"},
        {"comma and semicolon", "a, b; c", "\"BASE/a, b; c/office6\""},
        {"quote", "q\"uote", "\"BASE/q\\\"uote/office6\""},
    };
    for (const auto &c : cases) {
        const Env env = settingsHome(c.home, "[6.0]\nCommon\\InstallRoot=" + c.settingsOf + "\n");
        const QString suite = base(c.home) + '/' + QString::fromUtf8(c.folder);
        testsupport::makeStandInInstallation(base(c.home), QString::fromUtf8(c.folder));
        // Status 0 needs the decoded value to lead to the folder made above; a misread letter,
        // comma or quote would lead to a folder without a launcher.
        EXPECT_EQ(loader({"/photo2pdf", "a.jpg"}, env).status, 0) << c.home;
        const testsupport::LauncherRecord record = testsupport::waitForLauncherRecord(recordPath());
        EXPECT_EQ(record.program, QDir(suite).canonicalPath() + "/vrnlaunch.exe") << c.home;
    }
}

// Control characters of a request or a setting reach the terminal escaped, DEL and the C1 ones
// included: an "ESC ] 52" sequence would set the terminal's clipboard, a line end would forge a
// line of the output.
TEST_F(LoaderDiagnosticsTest, ControlCharactersAreShownEscaped)
{
    const std::string action = "-action=\x1b]52;c;SGk=\x07";
    const std::string file = "a\nphotoplugin-run: forged\xc2\x9b\x7f.jpg";
    const Env noLauncher = homeWithoutLauncher();
    // Here the control character comes from the settings file and not from the arguments, so the
    // failure line has to escape the root it quotes as well.
    const Env clearingRoot = settingsHome("control", "[6.0]\nCommon\\InstallRoot=BASE/\x1b[2J\n");
    const struct
    {
        const char *name;
        std::vector<std::string> arguments;
        Env env;
        int status;
        QByteArray shown;
    } cases[] = {
        {"dry run",
         {"--dry-run", "/photo2pdf", file, action},
         {},
         0,
         "payload: \"/file=a\\x0aphotoplugin-run: forged\\u009b\\x7f.jpg\" "
         "/action=\\x1b]52;c;SGk=\\x07\n"},
        {"verbose",
         {"-v", "/photo2pdf", file, action},
         noLauncher,
         1,
         "command line: /photo2pdf \"a\\x0aphotoplugin-run: forged\\u009b\\x7f.jpg\" "
         "-action=\\x1b]52;c;SGk=\\x07\n"},
        {"failure line", {"/photo2pdf", file, action}, clearingRoot, 1, "/\\x1b[2J\")\n"},
    };
    for (const auto &c : cases) {
        const HostRun result = loader(c.arguments, c.env);
        EXPECT_EQ(result.status, c.status) << c.name;
        EXPECT_TRUE(result.output.contains(c.shown))
            << c.name << ": " << result.output.toStdString();
        // Bytes from 0x80 up pass, being negative where char is signed, because they can belong to
        // ordinary UTF-8 letters. An encoded C1 character would therefore pass too and is looked
        // for separately below.
        for (const char byte : result.output)
            EXPECT_TRUE(byte == '\n' || byte < 0 || (byte >= 0x20 && byte != 0x7f))
                << c.name << ": " << int(byte);
        EXPECT_FALSE(result.output.contains("\xc2\x9b")) << c.name;
        EXPECT_FALSE(result.output.contains("\nphotoplugin-run: forged")) << c.name;
    }
}

TEST_F(LoaderDiagnosticsTest, UnquotedCommaIsPointedOutInTheVerboseOutput)
{
    // Without quotes the comma splits the value into two items, so there is no usable root and the
    // run ends with 1.
    const Env env = settingsHome("unquoted", "[6.0]\nCommon\\InstallRoot=BASE/a, b/office6\n");
    const HostRun result = loader({"-v", "/photo2pdf"}, env);
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(result.output.contains("is a list: quote a value that holds a comma"))
        << result.output.toStdString();
}

// When Qt's escapes took backslashes of the file's text ("\\P" of an unquoted
// "C:\\Program Files"), the failure line says how to write the value; backslashes written on
// purpose ("\\\\", Qt's own "\\x" escapes) draw no such advice.
TEST_F(LoaderDiagnosticsTest, BackslashesTakenByQtsEscapesAreExplained)
{
    const QString hint = " (Qt read its backslashes as escapes: write the value in double quotes "
                         "with each backslash doubled)";
    // In the unquoted value Qt drops \P, \S and \o together with their letters, which leaves
    // "C:rogram Filesuiteffice6". The other two values are read as written, yet they still fail,
    // since a path that begins with "C:" is not absolute here.
    const struct
    {
        const char *name;
        QByteArray value;
        QString line; // what the failure line ends with
    } cases[] = {
        {"unquoted", R"(C:\Program Files\Suite\office6)",
         "the installation root \"C:rogram Filesuiteffice6\" is not an absolute path" + hint},
        {"quoted and doubled", R"("C:\\Program Files\\Suite\\office6")",
         R"(the installation root "C:\Program Files\Suite\office6" is not an absolute path)"},
        {"Qt's own escapes", R"(C:\xe9t\xe9)",
         QString::fromUtf16(u"the installation root \"C:\u00e9t\u00e9\" is not an absolute path")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Env env = settingsHome(QString("escapes ") + c.name,
                                     "[6.0]\nCommon\\InstallRoot=" + c.value + "\n");
        const HostRun result = loader({"/photo2pdf", "a.jpg"}, env);
        EXPECT_EQ(result.status, 1);
        // The end of the output is compared, so advice added after the message would fail the two
        // cases that must not have it.
        EXPECT_TRUE(QString::fromUtf8(result.output.trimmed()).endsWith(c.line))
            << result.output.toStdString();
    }
}

// A list of one item is no path either (Qt would convert it to that item): it reads as no value,
// and the verbose output says so.
TEST_F(LoaderDiagnosticsTest, ListOfOneItemIsNoPath)
{
    // Qt's stored form of the list ("/"): a QStringList (type 11) of one string of 2 bytes.
    const Env env = settingsHome("one item", R"([6.0]
Common\InstallRoot=@Variant(\0\0\0\xb\0\0\0\x1\0\0\0\x2\0/)
)");
    const HostRun plan = loader({"--dry-run", "/photo2pdf"}, env);
    EXPECT_EQ(plan.status, 1);
    // The list's item "/" is itself an absolute path, so a conversion to that item would show up
    // here as a root in place of "(none)".
    EXPECT_EQ(field(plan.output, "InstallRoot"), "(none)") << plan.output.toStdString();
    const HostRun verbose = loader({"-v", "/photo2pdf"}, env);
    EXPECT_TRUE(verbose.output.contains("is a list: quote a value that holds a comma (a list is "
                                        "no path and reads as no value)"))
        << verbose.output.toStdString();
}

} // namespace
