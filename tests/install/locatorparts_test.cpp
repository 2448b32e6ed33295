// The locator's pieces that keep no state, on a made-up machine: reading one registry string,
// the executable's directory, the impersonation of the shell's user, the search for the shell's
// token and the edition test.
#include "locatorfixture.h"

#include "install/installlocator.h"
#include "install/interactiveuser.h"
#include "install/pdfedition.h"
#include "platform/registry.h"

#include <array>

namespace {

using testsupport::FakeInstallPlatform;
using testsupport::nativePath;
using Events = std::vector<std::string>;

// Gives text as a registry would hold it: UTF-16 units, low byte first, with one terminating zero
// unit. So u"x" becomes the four bytes 78 00 00 00.
std::vector<std::uint8_t> sz(const std::u16string &text)
{
    std::vector<std::uint8_t> bytes;
    for (char16_t c : text + u'\0') {
        bytes.push_back(static_cast<std::uint8_t>(c));
        bytes.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    return bytes;
}

struct StringCase
{
    const char *name;
    std::uint32_t type;
    // The raw bytes of the value, terminating zero included, so that a case can be one unit too
    // long for the buffer.
    std::vector<std::uint8_t> data;
    platform::HResult result;
    std::u16string text; // the buffer's text after a successful read
};

void PrintTo(const StringCase &c, std::ostream *out)
{
    *out << c.name;
}

class ReadRegistryString : public LocatorFixture, public testing::WithParamInterface<StringCase>
{
};

TEST_P(ReadRegistryString, ReadsOnlyStringsThatFit)
{
    const StringCase &c = GetParam();
    // Each case stores its own type and bytes under the same key and name, which is why one
    // expected event list serves them all.
    m_machine.setValue("HKLM", u"Software\\Test", u"Value", c.type, c.data);
    std::array<char16_t, 260> buffer{};
    EXPECT_EQ(readRegistryString(platform::kLocalMachine, u"Software\\Test", u"Value",
                                 buffer.data(), buffer.size()),
              c.result);
    if (c.result == platform::kSOk) {
        EXPECT_EQ(std::u16string(buffer.data()), c.text);
    }
    // The size offered is in bytes: 260 units are 520. The key is closed after refused types and
    // values that are too long as well as after a success.
    EXPECT_EQ(m_machine.events,
              (Events{"open HKLM Software\\Test 0x20219", "query Value 520", "close HKLM"}));
}

// The limit lies between the last two cases: 259 units and the zero make 520 bytes and just fit,
// 260 units and the zero make 522 and fail. Expandable strings come back with their %A% as it
// stands, and a list of strings is refused even though its first one would fit.
INSTANTIATE_TEST_SUITE_P(
    Values, ReadRegistryString,
    testing::Values(
        StringCase{"String", formats::kRegSz, sz(u"C:\\Suite"), platform::kSOk, u"C:\\Suite"},
        StringCase{"Expandable", formats::kRegExpandSz, sz(u"%A%\\B"), platform::kSOk, u"%A%\\B"},
        StringCase{"Dword", formats::kRegDword, {1, 0, 0, 0}, platform::kEFail, u""},
        StringCase{"MultiString", formats::kRegMultiSz, sz(std::u16string{u'a', u'\0'}),
                   platform::kEFail, u""},
        StringCase{"TooLarge", formats::kRegSz, sz(std::u16string(260, u'x')), platform::kEFail,
                   u""},
        StringCase{"Fits", formats::kRegSz, sz(std::u16string(259, u'x')), platform::kSOk,
                   std::u16string(259, u'x')}),
    [](const testing::TestParamInfo<StringCase> &instance) { return instance.param.name; });

TEST_F(LocatorFixture, ReadRegistryStringFailsWithoutKeyOrValue)
{
    // The key exists but holds only another value, so the first read gets as far as the query and
    // the other two stop at opening the key.
    m_machine.setValue("HKLM", u"Software\\Test", u"Other", formats::kRegSz, sz(u"x"));
    std::array<char16_t, 260> buffer{};
    EXPECT_EQ(readRegistryString(platform::kLocalMachine, u"Software\\Test", u"Value",
                                 buffer.data(), buffer.size()),
              platform::kEFail);
    EXPECT_EQ(readRegistryString(platform::kLocalMachine, u"Software\\Missing", u"Value",
                                 buffer.data(), buffer.size()),
              platform::kEFail);
    EXPECT_EQ(readRegistryString(platform::kNullRegistryHandle, u"Software\\Test", u"Other",
                                 buffer.data(), buffer.size()),
              platform::kEFail);
    // Only the open that succeeded is followed by a close; a key that did not open must not be
    // queried or closed.
    EXPECT_EQ(m_machine.events,
              (Events{"open HKLM Software\\Test 0x20219", "query Value 520", "close HKLM",
                      "open HKLM Software\\Missing 0x20219", "open null Software\\Test 0x20219"}));
    // All three failures shared this zeroed buffer, so a caller that ignores the result still
    // finds an empty string in it.
    EXPECT_EQ(buffer[0], u'\0');
}

TEST_F(LocatorFixture, ExecutableDirectory)
{
    // Paths of 259 units fit the buffer with their terminating zero; longer ones are cut by it
    // inside a directory name and count as unobtainable.
    const std::u16string deep = u"|opt|" + std::u16string(240, u'd');
    // The directory is what stands before the last separator: nothing for a file in the root, and
    // the whole text when there is no separator at all. In the last two cases deep has 245 units
    // and the file name with its separator 9, so 5 more make 259, which fit, and 6 make 260, which
    // do not.
    const std::vector<std::pair<std::optional<std::u16string>, std::u16string>> cases = {
        {u"|opt|host|host.exe", u"|opt|host"},
        {u"|host.exe", u""},
        {u"host.exe", u"host.exe"},
        {u"|opt|host|", u"|opt|host"},
        {std::nullopt, u""},
        {deep + u"|host.exe" + std::u16string(5, u'x'), deep},
        {deep + u"|host.exe" + std::u16string(6, u'x'), u""},
    };
    for (const auto &[path, directory] : cases) {
        // An empty optional stands for a system that cannot tell the path; the expected directory
        // is then empty too.
        m_machine.executable = path ? std::optional(nativePath(*path)) : std::nullopt;
        EXPECT_EQ(executableDirectory(), nativePath(directory));
    }
}

class Impersonation : public LocatorFixture
{
protected:
    // Constructs the scope object, checks that it left no handle open and gives its flag.
    bool impersonates()
    {
        // The constructor does all the work. The object is still alive when the open handles are
        // checked, so the constructor itself must have closed them; leaving that to the destructor
        // would fail here.
        const KInteractiveUserImpersonation impersonation;
        EXPECT_TRUE(m_machine.openObjects().empty()) << "every handle is closed again";
        return impersonation.m_impersonating;
    }
    Events impersonations() const { return m_machine.eventsStartingWith({"impersonate"}); }

    // A process that passes as the shell of our own session, so that only its user decides what
    // follows.
    static FakeInstallPlatform::Process shell(std::uint32_t id, std::uint32_t user)
    {
        return {id, u"explorer.exe", FakeInstallPlatform::kOwnSession, user};
    }
};

TEST_F(Impersonation, ShellOfAnotherUserIsImpersonated)
{
    // Process 7 leaves no event of its own: names are compared before a process is asked for its
    // session. The process handle is closed as soon as its token is open, while both tokens stay
    // open until the comparison and the impersonation are done.
    m_machine.processes = {{7, u"init", 1}, shell(50, 2000)};
    EXPECT_TRUE(impersonates());
    EXPECT_EQ(
        m_machine.events,
        (Events{"thread token 0x8", "session 77", "list", "session 50", "open process 50 0x100400",
                "process token 50 0xF", "close process 50", "own token 0x20008", "token user 2000",
                "token user 1000", "impersonate 2000", "close token 2000", "close token 1000"}));
}

TEST_F(Impersonation, ShellOfTheSameUserIsNot)
{
    m_machine.processes = {shell(50, FakeInstallPlatform::kOwnUser)};
    EXPECT_FALSE(impersonates());
    EXPECT_TRUE(impersonations().empty());
    // The users were really read, so it is the comparison that prevented the impersonation and not
    // an earlier stop.
    EXPECT_FALSE(m_machine.eventsStartingWith({"token user"}).empty());
}

TEST_F(Impersonation, ThreadWithATokenOfItsOwnIsLeftAlone)
{
    m_machine.processes = {shell(50, 2000)};
    // Success here means that the thread already runs under a token. The query has then opened
    // that token, so it has to be closed, and nothing after it may run.
    m_machine.threadTokenError = formats::kErrorSuccess;
    EXPECT_FALSE(impersonates());
    EXPECT_EQ(m_machine.events, (Events{"thread token 0x8", "close token 1000"}));
}

TEST_F(Impersonation, ThreadTokenQueryFailingOtherwiseStops)
{
    m_machine.processes = {shell(50, 2000)};
    // Being denied the thread's token does not prove that there is none, so the search does not
    // begin. No handle was opened, hence no close event.
    m_machine.threadTokenError = formats::kErrorAccessDenied;
    EXPECT_FALSE(impersonates());
    EXPECT_EQ(m_machine.events, Events{"thread token 0x8"});
}

TEST_F(Impersonation, NoShellNoImpersonation)
{
    m_machine.processes = {{7, u"init", FakeInstallPlatform::kOwnSession}};
    EXPECT_FALSE(impersonates());
    // The process's own token is opened only for the comparison, after a shell's token has been
    // found.
    EXPECT_TRUE(m_machine.eventsStartingWith({"own token", "impersonate"}).empty());
}

TEST_F(Impersonation, OwnTokenThatDoesNotOpenStops)
{
    m_machine.processes = {shell(50, 2000)};
    // The shell's token is already open when this fails; impersonates() checks that it is closed
    // on this way out too.
    m_machine.ownTokenOpens = false;
    EXPECT_FALSE(impersonates());
    EXPECT_TRUE(impersonations().empty());
}

TEST_F(Impersonation, UsersThatCannotBeComparedAreImpersonated)
{
    // The users are in fact the same, so the impersonation below can only come from the failed
    // comparison, which counts as a difference.
    m_machine.processes = {shell(50, FakeInstallPlatform::kOwnUser)};
    m_machine.tokenUserFails = true;
    EXPECT_TRUE(impersonates());
    EXPECT_EQ(impersonations(), Events{"impersonate 1000"});
    // The comparison ends at the first user that cannot be read.
    EXPECT_EQ(m_machine.eventsStartingWith({"token user"}), Events{"token user 1000"});
}

TEST_F(Impersonation, FlagIsSetWhateverImpersonatingReports)
{
    m_machine.processes = {shell(50, 2000)};
    // The flag tells that impersonation was attempted, not that it worked: the call is refused
    // here and the flag is still set.
    m_machine.impersonateError = formats::kErrorAccessDenied;
    EXPECT_TRUE(impersonates());
}

class ShellToken : public LocatorFixture
{
protected:
    // The user of the token found, or 0 for kInvalidHandle; the token is closed again.
    std::uint32_t foundUser()
    {
        platform::UniqueHandle token(findInteractiveUserToken());
        // Both a null handle and kInvalidHandle are empty to UniqueHandle. Callers are promised
        // kInvalidHandle, so any other empty value gives 0xFFFFFFFF, which matches no expected
        // user.
        if (!token)
            return token.get() == platform::kInvalidHandle ? 0 : 0xFFFFFFFF;
        platform::Sid sid;
        EXPECT_EQ(m_machine.tokenUser(token.get(), sid), formats::kErrorSuccess);
        // A SID with a single sub-authority has 12 bytes: 8 of header, then the number with its
        // low byte first. User 2015 is 0x7DF and ends in DF 07 00 00.
        return sid.size() == 12 ? std::uint32_t(sid[8]) | std::uint32_t(sid[9]) << 8 |
                                      std::uint32_t(sid[10]) << 16 | std::uint32_t(sid[11]) << 24
                                : 0xFFFFFFFF;
    }
};

TEST_F(ShellToken, FirstShellOfTheSessionWhoseTokenOpens)
{
    const std::uint32_t own = FakeInstallPlatform::kOwnSession;
    // Each process before 15 fails at a different step, and the search must go on to the next one
    // every time. 16 would do as well, which shows that the first match wins.
    m_machine.processes = {
        {10, u"explorer.exe", own + 1, 2010},          // another session
        {11, u"explorer.exe", std::nullopt, 2011},     // its session cannot be read
        {12, u"EXPLORER.EXE", own, 2012, false},       // does not open
        {13, u"Explorer.exe", own, 2013, true, false}, // its token does not open
        {14, u"explorer.exe.bak", own, 2014},          // another name
        {15, u"explorer.exe", own, 2015},              // the one
        {16, u"explorer.exe", own, 2016},              // not looked at
    };
    EXPECT_EQ(foundUser(), 2015u);
    // The events show how far each process came: 10 and 11 end at the session, 12 at opening the
    // process, 13 at opening its token. 14 is missing because its name differs, 16 because the
    // search was over. 12 and 13 got past the name test, so case does not matter there.
    EXPECT_EQ(
        m_machine.eventsStartingWith({"session", "open process", "process token"}),
        (Events{"session 77", "session 10", "session 11", "session 12", "open process 12 0x100400",
                "session 13", "open process 13 0x100400", "process token 13 0xF", "session 15",
                "open process 15 0x100400", "process token 15 0xF"}));
    EXPECT_TRUE(m_machine.openObjects().empty());
}

TEST_F(ShellToken, NoneWithoutASessionOrAProcessList)
{
    m_machine.processes = {{15, u"explorer.exe", FakeInstallPlatform::kOwnSession, 2015}};
    // A session that cannot be read and the value for no session are separate cases; both must end
    // the search before the processes are listed, as the check on "list" shows for the two
    // together.
    m_machine.ownSession = std::nullopt;
    EXPECT_EQ(foundUser(), 0u);
    m_machine.ownSession = platform::kNoSession;
    EXPECT_EQ(foundUser(), 0u);
    EXPECT_TRUE(m_machine.eventsStartingWith({"list"}).empty());

    m_machine.ownSession = FakeInstallPlatform::kOwnSession;
    m_machine.listFails = true;
    EXPECT_EQ(foundUser(), 0u);
    m_machine.listFails = false;
    // With session and list working again, the name without its extension is still not the shell.
    m_machine.processes = {{15, u"explorer", FakeInstallPlatform::kOwnSession, 2015}};
    EXPECT_EQ(foundUser(), 0u);
}

struct EditionCase
{
    const char *name;
    // The text of the configuration entry; without a value the entry is missing, which differs
    // from an empty one.
    std::optional<std::u16string> entry;
    bool pdf;
};

class DetectPdfEdition : public LocatorFixture, public testing::WithParamInterface<EditionCase>
{
};

TEST_P(DetectPdfEdition, TrueOnlyForTrueInAnyCase)
{
    m_machine.executable = nativePath(u"|opt|host|host.exe");
    m_machine.pdfStandalone = GetParam().entry;
    EXPECT_EQ(detectPdfStandaloneEdition(), GetParam().pdf);
    // The reader is built over the directory with its separator, so its paths double it.
    const Events reads = m_machine.eventsStartingWith({"profile"});
    // Asserted rather than expected, since front() on an empty list is undefined.
    ASSERT_FALSE(reads.empty());
    EXPECT_EQ(reads.front(),
              "profile " + formats::utf16ToUtf8(nativePath(u"|opt|host||cfgs|oem.ini")));
}

// Only the letter case is forgiven. Other usual ways to say yes, such as "1", and a leading space
// give the full suite, as do an empty and a missing entry.
INSTANTIATE_TEST_SUITE_P(
    Entries, DetectPdfEdition,
    testing::Values(EditionCase{"Upper", u"TRUE", true}, EditionCase{"Lower", u"true", true},
                    EditionCase{"Mixed", u"tRuE", true}, EditionCase{"One", u"1", false},
                    EditionCase{"Yes", u"yes", false}, EditionCase{"Padded", u" true", false},
                    EditionCase{"Empty", u"", false}, EditionCase{"Missing", std::nullopt, false}),
    [](const testing::TestParamInfo<EditionCase> &instance) { return instance.param.name; });

// Without a directory there is no configuration to read: the full suite.
TEST_F(LocatorFixture, EditionWithoutExecutableDirectoryIsTheSuite)
{
    // The entry says TRUE throughout, so a configuration read by mistake would turn the answers
    // below to true.
    m_machine.pdfStandalone = u"TRUE";
    m_machine.executable = std::nullopt;
    EXPECT_FALSE(detectPdfStandaloneEdition());
    // executableDirectory() gives a bare file name back whole, yet no configuration may be looked
    // for under it.
    m_machine.executable = u"host.exe";
    EXPECT_FALSE(detectPdfStandaloneEdition());
    // A path longer than the buffer names no directory: its parent's configuration is not read.
    m_machine.executable = nativePath(u"|opt|" + std::u16string(260, u'd') + u"|host.exe");
    EXPECT_FALSE(detectPdfStandaloneEdition());
    // The path was asked for three times and no "profile" event followed, so the answers did not
    // come from a configuration.
    EXPECT_EQ(m_machine.events, (Events{"exe", "exe", "exe"}));
}

} // namespace
