// locateInstallRoot, interactiveUserRegistryRoot and isPdfStandaloneEdition on a made-up
// machine. They keep process-wide state (the interactive user's key, the edition), so CTest runs
// every test of this program in a process of its own; by hand, run one test at a time
// (--gtest_filter=Suite.Name).
#include "locatorfixture.h"

#include "support/testname.h"

#include "install/installlocator.h"
#include "install/interactiveuser.h"
#include "install/pdfedition.h"
#include "platform/paths.h"
#include "platform/registry.h"

#include <new>

namespace {

using testsupport::FakeInstallPlatform;
using testsupport::nativePath;

using Bytes = std::vector<std::uint8_t>;

// Gives the raw data of a registry string: UTF-16 units with the low byte first. For example, "C"
// becomes 43 00, followed by 00 00 for the NUL. Without the NUL the data ends at the last
// character, which a registry value may do.
Bytes sz(const std::u16string &text, bool withNul = true)
{
    Bytes bytes;
    // Both branches give a string by value, and the loop keeps that temporary alive until it ends.
    for (char16_t c : withNul ? text + u'\0' : text) {
        bytes.push_back(static_cast<std::uint8_t>(c));
        bytes.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    return bytes;
}

// These lengths lie on both sides of the 520-byte query that registryReads expects. 259 units with
// a NUL take 520 bytes and fit, 260 without a NUL also take 520 and fit, and 260 with a NUL take
// 522 and fail.
const std::u16string k259(259, u'x');
const std::u16string k260(260, u'x');

// The data is kept as raw bytes and not as text, so that a row can also hold a DWORD or a string
// without its NUL.
struct RegValue
{
    std::string hive; // "HKLM", "HKCU1000" (the process's user), "HKCU2000"
    std::string key;  // a short name of LocatorFixture::kKeys
    std::u16string name;
    std::uint32_t type;
    Bytes data;
};

struct LocateCase
{
    const char *name;
    // Unset is not the same as a path without a directory part: when unset, the test leaves the
    // machine's executable untouched.
    std::optional<std::u16string> executable; // "|": the separator; none: no path
    bool marker;                              // vrnlite.dll beside the executable
    std::optional<std::u16string> pdf;        // "Support/JUXPDFStandalone" beside it
    std::vector<RegValue> values;
    std::u16string root;            // "|": the separator
    // Compared as a whole and in order, so a read too many fails the row just as a missing one
    // does. A key without a value name was tried but not queried, as it does not exist in that
    // hive.
    std::vector<std::string> reads; // as LocatorFixture::registryReads gives them
};

constexpr std::uint32_t kSz = formats::kRegSz;
const std::u16string kHost = u"|opt|host|host.exe";
constexpr bool kMarker = true;
constexpr bool kNoMarker = false;
const std::optional<std::u16string> kSuite; // no edition entry: the full suite

// Together the rows fix the order of the search: the marker, InstallRoot of the user, InstallRoot
// of the machine, the executable's directory, and then LocationRoot of the user and of the
// machine. The uninstall keys are reached only when no executable directory is known, and an empty
// root is the last result. In NoInstallRootGivesExecutableDirectory the machine's key exists but
// holds only "Other", so the query is listed although it finds nothing.
const LocateCase kCases[] = {
    {"MarkerBesideExecutableWins",
     kHost,
     kMarker,
     kSuite,
     {{"HKCU1000", "SUITE", u"InstallRoot", kSz, sz(u"C:\\Suite")}},
     u"|opt|host",
     {}},
    {"InteractiveUserFirst",
     kHost,
     kNoMarker,
     kSuite,
     {{"HKCU1000", "SUITE", u"InstallRoot", kSz, sz(u"C:\\Suite")},
      {"HKLM", "SUITE", u"InstallRoot", kSz, sz(u"D:\\Machine")}},
     u"C:\\Suite|office6",
     {"HKCU1000 SUITE InstallRoot"}},
    {"MachineWhenUserHasNone",
     kHost,
     kNoMarker,
     kSuite,
     {{"HKLM", "SUITE", u"InstallRoot", kSz, sz(u"D:\\Machine")}},
     u"D:\\Machine|office6",
     {"HKCU1000 SUITE", "HKLM SUITE InstallRoot"}},
    {"DwordCountsAsAbsent",
     kHost,
     kNoMarker,
     kSuite,
     {{"HKCU1000", "SUITE", u"InstallRoot", formats::kRegDword, {1, 0, 0, 0}},
      {"HKLM", "SUITE", u"InstallRoot", kSz, sz(u"D:\\Machine")}},
     u"D:\\Machine|office6",
     {"HKCU1000 SUITE InstallRoot", "HKLM SUITE InstallRoot"}},
    {"ExpandableStringIsNotExpanded",
     kHost,
     kNoMarker,
     kSuite,
     {{"HKCU1000", "SUITE", u"InstallRoot", formats::kRegExpandSz, sz(u"%ProgramFiles%\\Suite")}},
     u"%ProgramFiles%\\Suite|office6",
     {"HKCU1000 SUITE InstallRoot"}},
    {"EmptyValueGivesSeparatorAndOffice6",
     kHost,
     kNoMarker,
     kSuite,
     {{"HKCU1000", "SUITE", u"InstallRoot", kSz, sz(u"")}},
     u"|office6",
     {"HKCU1000 SUITE InstallRoot"}},
    {"LongestValueThatFits",
     kHost,
     kNoMarker,
     kSuite,
     {{"HKCU1000", "SUITE", u"InstallRoot", kSz, sz(k259)}},
     k259 + u"|office6",
     {"HKCU1000 SUITE InstallRoot"}},
    {"FullBufferWithoutNul",
     kHost,
     kNoMarker,
     kSuite,
     {{"HKCU1000", "SUITE", u"InstallRoot", kSz, sz(k260, false)}},
     k260 + u"|office6",
     {"HKCU1000 SUITE InstallRoot"}},
    {"OverLongValueFailsAndMachineIsTried",
     kHost,
     kNoMarker,
     kSuite,
     {{"HKCU1000", "SUITE", u"InstallRoot", kSz, sz(k260)},
      {"HKLM", "SUITE", u"InstallRoot", kSz, sz(u"D:\\Machine")}},
     u"D:\\Machine|office6",
     {"HKCU1000 SUITE InstallRoot", "HKLM SUITE InstallRoot"}},
    {"TrailingSeparatorIsKept",
     kHost,
     kNoMarker,
     kSuite,
     {{"HKCU1000", "SUITE", u"InstallRoot", kSz, sz(nativePath(u"|srv|suite|"))}},
     u"|srv|suite||office6",
     {"HKCU1000 SUITE InstallRoot"}},
    {"NoInstallRootGivesExecutableDirectory",
     kHost,
     kNoMarker,
     kSuite,
     {{"HKLM", "SUITE-UNINSTALL", u"LocationRoot", kSz, sz(u"E:\\Uninstall")},
      {"HKLM", "SUITE", u"Other", kSz, sz(u"D:\\Other")}},
     u"|opt|host",
     {"HKCU1000 SUITE", "HKLM SUITE InstallRoot"}},
    {"NoExecutablePathUsesUninstallEntryOfMachine",
     std::nullopt,
     kNoMarker,
     kSuite,
     {{"HKLM", "SUITE-UNINSTALL", u"LocationRoot", kSz, sz(u"E:\\Uninstall")}},
     u"E:\\Uninstall|office6",
     {"HKCU1000 SUITE", "HKLM SUITE", "HKCU1000 SUITE-UNINSTALL",
      "HKLM SUITE-UNINSTALL LocationRoot"}},
    {"NoExecutablePathUsesUninstallEntryOfUser",
     std::nullopt,
     kNoMarker,
     kSuite,
     {{"HKCU1000", "SUITE-UNINSTALL", u"LocationRoot", kSz, sz(u"F:\\Mine")},
      {"HKLM", "SUITE-UNINSTALL", u"LocationRoot", kSz, sz(u"E:\\Uninstall")}},
     u"F:\\Mine|office6",
     {"HKCU1000 SUITE", "HKLM SUITE", "HKCU1000 SUITE-UNINSTALL LocationRoot"}},
    {"NoSourceAtAllGivesEmptyRoot",
     std::nullopt,
     kNoMarker,
     kSuite,
     {},
     u"",
     {"HKCU1000 SUITE", "HKLM SUITE", "HKCU1000 SUITE-UNINSTALL", "HKLM SUITE-UNINSTALL"}},
    {"PdfEditionReadsOnlyItsInstallerKey",
     kHost,
     kNoMarker,
     u"TRUE",
     {{"HKCU1000", "SUITE", u"InstallRoot", kSz, sz(u"C:\\Suite")},
      {"HKLM", "SUITE", u"InstallRoot", kSz, sz(u"C:\\Suite")},
      {"HKLM", "PDF", u"InstallRoot", kSz, sz(u"P:\\Pdf")}},
     u"P:\\Pdf|office6",
     {"HKCU1000 PDF", "HKLM PDF InstallRoot"}},
    // An executable at the top of the file system: its directory is empty, and the edition
    // test reads the configuration of the top directory.
    {"PdfEditionReadsOnlyItsUninstallKey",
     u"|host.exe",
     kNoMarker,
     u"true",
     {{"HKLM", "SUITE-UNINSTALL", u"LocationRoot", kSz, sz(u"E:\\Suite")},
      {"HKCU1000", "PDF-UNINSTALL", u"LocationRoot", kSz, sz(u"P:\\Pdf")}},
     u"P:\\Pdf|office6",
     {"HKCU1000 PDF", "HKLM PDF", "HKCU1000 PDF-UNINSTALL LocationRoot"}},
};

// GoogleTest names a failing row by its name.
void PrintTo(const LocateCase &row, std::ostream *out)
{
    *out << row.name;
}

// LocatorFixture already derives from testing::Test, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class LocateInstallRoot : public LocatorFixture, public testing::WithParamInterface<LocateCase>
{
};

TEST_P(LocateInstallRoot, FindsTheRootReadingOnlyWhatItNeeds)
{
    const LocateCase &row = GetParam();
    if (row.executable)
        m_machine.executable = nativePath(*row.executable);
    // Cuts at the last separator while the path is still in its "|" form: "|opt|host|host.exe"
    // gives "|opt|host", and "|host.exe" gives an empty directory.
    const std::u16string directory =
        row.executable ? nativePath(row.executable->substr(0, row.executable->rfind(u'|'))) : u"";
    // With an empty directory this is the marker at the top of the file system. It is also the
    // path expected when there is no executable path.
    const std::u16string marker = directory + platform::kPathSeparator + u"vrnlite.dll";
    if (row.marker)
        m_machine.files.insert(marker);
    m_machine.pdfStandalone = row.pdf;
    // keyPath reports a failure for an unknown short name, so a misspelt row does not pass
    // unnoticed.
    for (const RegValue &value : row.values)
        m_machine.setValue(value.hive, keyPath(value.key), value.name, value.type, value.data);

    EXPECT_EQ(locateInstallRoot(), nativePath(row.root));

    // Besides listing the reads, registryReads checks the access of every key opened and the
    // buffer size of every query.
    EXPECT_EQ(registryReads(), row.reads);
    // Stops the test before the two index accesses below could run past the end.
    ASSERT_GE(m_machine.events.size(), 2u);
    EXPECT_EQ(m_machine.events[0], "exe");
    // The marker is looked for before any other source, even without an executable path.
    EXPECT_EQ(m_machine.events[1], "exists " + formats::utf16ToUtf8(marker));
    // Nobody to impersonate here (no shell); the interactive user's key stays open.
    EXPECT_TRUE(m_machine.eventsStartingWith({"impersonate", "revert"}).empty());
    using Objects = std::vector<std::string>;
    // The user's key is kept for the whole process and so is the one object still open. Anything
    // else in this list, such as a machine key, would be a leak.
    EXPECT_EQ(m_machine.openObjects(), row.marker ? Objects{} : Objects{"key HKCU1000"});
    if (row.marker) {
        EXPECT_TRUE(m_machine.eventsStartingWith({"profile", "current user", "thread"}).empty())
            << "with the marker neither the edition nor the interactive user is looked up";
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, LocateInstallRoot, testing::ValuesIn(kCases),
                         testsupport::CaseName());

using InteractiveUser = LocatorFixture;

// An explorer.exe in the process's own session is what makes its user the interactive one. The
// rows of LocateInstallRoot have no such process, and there the process's own user, HKCU1000, is
// read.
FakeInstallPlatform::Process shellOf(std::uint32_t user)
{
    return {50, u"explorer.exe", FakeInstallPlatform::kOwnSession, user};
}

// The shell's user is read while impersonated, and the read of the value comes after the
// impersonation has ended.
TEST_F(InteractiveUser, ShellUsersHiveIsReadBeforeTheMachine)
{
    m_machine.executable = nativePath(u"|opt|host|host.exe");
    m_machine.processes = {shellOf(2000)};
    // Each hive gets a different root, so the result alone tells which one was used.
    m_machine.setValue("HKCU2000", keyPath("SUITE"), u"InstallRoot", kSz, sz(u"U:\\Shell"));
    m_machine.setValue("HKCU1000", keyPath("SUITE"), u"InstallRoot", kSz, sz(u"O:\\Own"));
    m_machine.setValue("HKLM", keyPath("SUITE"), u"InstallRoot", kSz, sz(u"M:\\Machine"));

    EXPECT_EQ(locateInstallRoot(), nativePath(u"U:\\Shell|office6"));

    // "open H" keeps the opening of registry keys and drops that of processes. No HKLM entry
    // follows, because the machine is not asked once the user's hive has given a value.
    EXPECT_EQ(m_machine.eventsStartingWith({"impersonate", "current user", "revert", "open H"}),
              (std::vector<std::string>{
                  "impersonate 2000", "current user 0x20019 as HKCU2000", "revert",
                  "open HKCU2000 " + formats::utf16ToUtf8(keyPath("SUITE")) + " 0x20219"}));
}

TEST_F(InteractiveUser, SecondCallGivesTheSameKeyWithoutImpersonating)
{
    m_machine.processes = {shellOf(2000)};
    const platform::RegistryHandle first = interactiveUserRegistryRoot();
    // A null handle means that the open failed, and comparing two failures below would prove
    // nothing.
    ASSERT_NE(first, platform::kNullRegistryHandle);
    EXPECT_EQ(m_machine.eventsStartingWith({"impersonate", "current user", "revert"}),
              (std::vector<std::string>{"impersonate 2000", "current user 0x20019 as HKCU2000",
                                        "revert"}));
    // Clearing the record makes anything the second call does visible; it must do nothing at all.
    m_machine.events.clear();

    EXPECT_EQ(interactiveUserRegistryRoot(), first);
    EXPECT_TRUE(m_machine.events.empty());
    // One open key also shows that the tokens used for impersonation were closed.
    EXPECT_EQ(m_machine.openObjects(), std::vector<std::string>{"key HKCU2000"});
}

TEST_F(InteractiveUser, ThreadThatImpersonatesAlreadyIsLeftAlone)
{
    m_machine.processes = {shellOf(2000)};
    // Success here means that the thread already has a token, so it counts as impersonating.
    m_machine.threadTokenError = formats::kErrorSuccess;
    EXPECT_NE(interactiveUserRegistryRoot(), platform::kNullRegistryHandle);
    // The complete record is compared: the thread's token is closed again, no impersonation starts
    // or ends, and the current user's hive is opened although a shell of user 2000 is running.
    EXPECT_EQ(m_machine.events, (std::vector<std::string>{"thread token 0x8", "close token 1000",
                                                          "current user 0x20019 as HKCU1000"}));
}

TEST_F(InteractiveUser, FailedOpenIsTriedAgainWithImpersonation)
{
    m_machine.processes = {shellOf(2000)};
    // Makes just the first open fail, so the second call can succeed.
    m_machine.currentUserOpenFailures = 1;
    // The same list serves both calls. The failed one must also revert, or the thread would go on
    // as user 2000, and the later one must impersonate anew.
    const std::vector<std::string> oneTry = {"impersonate 2000", "current user 0x20019 as HKCU2000",
                                             "revert"};

    EXPECT_EQ(interactiveUserRegistryRoot(), platform::kNullRegistryHandle);
    EXPECT_EQ(m_machine.eventsStartingWith({"impersonate", "current user", "revert"}), oneTry);
    // A failure leaves neither a token nor a key behind, and the null result is not remembered.
    EXPECT_TRUE(m_machine.openObjects().empty());
    m_machine.events.clear();

    EXPECT_NE(interactiveUserRegistryRoot(), platform::kNullRegistryHandle);
    EXPECT_EQ(m_machine.eventsStartingWith({"impersonate", "current user", "revert"}), oneTry);
    EXPECT_EQ(m_machine.openObjects(), std::vector<std::string>{"key HKCU2000"});
}

using Edition = LocatorFixture;

TEST_F(Edition, ConfigurationIsReadOnce)
{
    m_machine.executable = nativePath(u"|opt|host|host.exe");
    // Mixed case on purpose: with "TRUE" and "true" in the rows above, this shows that case does
    // not matter.
    m_machine.pdfStandalone = u"True";
    EXPECT_TRUE(isPdfStandaloneEdition());
    const std::vector<std::string> reads = m_machine.eventsStartingWith({"profile"});
    // Without this check the loop below would pass on an empty list.
    EXPECT_FALSE(reads.empty());
    // A position of 0 means that the read path starts with this prefix. The doubled separator
    // belongs to it, as the configuration's path is joined that way.
    for (const std::string &read : reads)
        EXPECT_EQ(read.find("profile " + formats::utf16ToUtf8(nativePath(u"|opt|host||"))), 0u)
            << read;
    m_machine.events.clear();

    // The configuration now says otherwise, but the first answer stands until the process ends and
    // nothing is read again.
    m_machine.pdfStandalone = u"false";
    EXPECT_TRUE(isPdfStandaloneEdition());
    EXPECT_TRUE(m_machine.events.empty());
}

TEST_F(Edition, DetectionEndedByAnExceptionIsMadeAgain)
{
    m_machine.executable = nativePath(u"|opt|host|host.exe");
    m_machine.pdfStandalone = u"TRUE";
    // The exception must reach the caller and leave no stored edition. The flag is not reset here,
    // yet the second call succeeds, so it affects one detection only.
    m_machine.profileReadThrows = true;
    EXPECT_THROW(isPdfStandaloneEdition(), std::bad_alloc);
    m_machine.events.clear();

    EXPECT_TRUE(isPdfStandaloneEdition());
    // New reads prove that the edition was detected again and not taken from a value left by the
    // failed attempt.
    EXPECT_FALSE(m_machine.eventsStartingWith({"profile"}).empty());
}

} // namespace
