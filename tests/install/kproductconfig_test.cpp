// KProductConfig over small configuration folders in temporary directories, with protected
// entries written by the project's own encoder. The platform's calls are the real ones (on
// Windows the real profile function and version library); they are recorded on the way, so the
// tests see which profile reads and version queries happened.
#include "formats/versionfixtures.h"

#include "formats/utf.h"
#include "install/configcipherkey.h"
#include "install/kfileversioninfo.h"
#include "install/kproductconfig.h"
#include "install/protectedvalue.h"
#include "platform/calls.h"
#include "platform/paths.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

struct ProfileRead
{
    std::u16string path;
    std::u16string section;
    std::u16string key;

    bool operator==(const ProfileRead &other) const
    {
        return path == other.path && section == other.section && key == other.key;
    }
};

void PrintTo(const ProfileRead &read, std::ostream *out)
{
    *out << "(" << formats::utf16ToUtf8(read.path) << ", [" << formats::utf16ToUtf8(read.section)
         << "], " << formats::utf16ToUtf8(read.key) << ")";
}

// The platform's own calls, recording every profile read and every version query.
class RecordingCalls : public platform::Calls
{
public:
    std::u16string readProfileString(const std::u16string &section, const std::u16string &key,
                                     std::size_t capacity, const std::u16string &path) override
    {
        EXPECT_EQ(capacity, 2048u);
        reads.push_back({path, section, key});
        return Calls::readProfileString(section, key, capacity, path);
    }
    platform::LibraryEntry libraryEntry(platform::LibraryHandle library, const char *name) override;

    std::vector<ProfileRead> reads;
    std::vector<std::u16string> versionQueries;
};

RecordingCalls *g_calls = nullptr;
KVersionLibrary::VerQueryValueFunction g_verQueryValue = nullptr;

std::int32_t PHOTOPLUGIN_SYSTEM_API recordingVerQueryValue(const void *block,
                                                           const char16_t *subBlock, void **value,
                                                           std::uint32_t *length)
{
    g_calls->versionQueries.push_back(subBlock);
    return g_verQueryValue(block, subBlock, value, length);
}

platform::LibraryEntry RecordingCalls::libraryEntry(platform::LibraryHandle library,
                                                    const char *name)
{
    const platform::LibraryEntry entry = Calls::libraryEntry(library, name);
    if (!entry || std::strcmp(name, "VerQueryValueW") != 0)
        return entry;
    g_verQueryValue = reinterpret_cast<KVersionLibrary::VerQueryValueFunction>(entry);
    return reinterpret_cast<platform::LibraryEntry>(&recordingVerQueryValue);
}

// The protected form of text (UTF-16, taken as UTF-8) under the build's key.
std::string hidden(std::u16string_view text)
{
    return encodeProtectedValue(formats::utf16ToUtf8(text));
}

// File bytes: UTF-16 little endian with its byte order mark.
std::string utf16File(std::u16string_view text)
{
    std::string bytes = "\xFF\xFE";
    for (const char16_t c : text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    return bytes;
}

const std::u16string kSeparator(1, platform::kPathSeparator);

class KProductConfigTest : public testing::Test
{
protected:
    // Installed before the process-wide version library is first used and kept to the end (the
    // record frees the library at exit, through the same calls).
    static void SetUpTestSuite()
    {
        if (!g_calls) {
            g_calls = new RecordingCalls;
            static platform::ScopedCalls *const scope = new platform::ScopedCalls(*g_calls);
            (void)scope;
        }
        buildConfigCipherKey();
    }

    void SetUp() override { clearRecords(); }

    void clearRecords()
    {
        g_calls->reads.clear();
        g_calls->versionQueries.clear();
    }

    // The folder's path as the module would get it.
    std::u16string directory() const { return m_folder.path().u16string(); }

    std::u16string oemIni() const
    {
        return directory() + kSeparator + u"cfgs" + kSeparator + u"oem.ini";
    }
    std::u16string productDat() const
    {
        return directory() + kSeparator + u"cfgs" + kSeparator + u"product.dat";
    }

    // Writes bytes to "cfgs" "oem.ini" or "cfgs" "product.dat" (name), replacing the file;
    // no bytes remove it.
    void writeConfig(const std::string &name, const std::string &bytes) const
    {
        const std::filesystem::path file = m_folder.path() / "cfgs" / name;
        if (bytes.empty()) {
            std::filesystem::remove(file);
            return;
        }
        std::filesystem::create_directories(file.parent_path());
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << bytes;
    }

    // Copies a version fixture into the folder as "auth.dll".
    void installAuthDll(const std::string &fixture = "one.dll") const
    {
        std::filesystem::copy_file(versionFixture(fixture), m_folder.path() / "auth.dll",
                                   std::filesystem::copy_options::overwrite_existing);
    }

    // The answer of a fresh reader over the folder.
    std::u16string answer(const std::u16string &key) const
    {
        KProductConfig config(directory());
        return config.value(key);
    }

    TemporaryDirectory m_folder;
};

// Which source answers: every row sets up "oem.ini" and "product.dat" and asks one key.
struct LookupCase
{
    const char *name;
    std::u16string key;
    std::string oemIni;
    std::string productDat;
    std::u16string expected;
};

const std::string kBroken = "bm90IGEgYmxvY2s."; // decodes to 10 bytes: no whole block

std::vector<LookupCase> lookupCases()
{
    const std::string name = hidden(u"Edition");
    return {
        {"protected entry of oem.ini", u"Support/Edition",
         "[Support]\n" + name + "=" + hidden(u"oem protected") + "\n", "", u"oem protected"},
        {"protected oem.ini entry wins over a plain one", u"Support/Edition",
         "[Support]\nEdition=oem plain\n" + name + "=" + hidden(u"oem protected") + "\n", "",
         u"oem protected"},
        {"plain entry of oem.ini", u"Support/Edition", "[Support]\nEdition=oem plain\n", "",
         u"oem plain"},
        {"plain oem.ini entry wins over product.dat", u"Support/Edition",
         "[Support]\nEdition=oem plain\n", "[Support]\n" + name + "=" + hidden(u"dat") + "\n",
         u"oem plain"},
        {"protected entry of product.dat", u"Support/Edition", "[Other]\nEdition=x\n",
         "[Support]\n" + name + "=" + hidden(u"dat protected") + "\n", u"dat protected"},
        {"plain-named product.dat entries are never found", u"Support/Edition", "",
         "[Support]\nEdition=dat plain\nEDITION=" + hidden(u"dat") + "\n", u""},
        {"an undecodable oem.ini value goes to its plain entry", u"Support/Edition",
         "[Support]\n" + name + "=" + kBroken + "\nEdition=oem plain\n",
         "[Support]\n" + name + "=" + hidden(u"dat") + "\n", u"oem plain"},
        {"an undecodable oem.ini value never reaches product.dat", u"Support/Edition",
         "[Support]\n" + name + "=" + kBroken + "\n",
         "[Support]\n" + name + "=" + hidden(u"dat") + "\n", u""},
        {"a protected value in plain text is not decoded", u"Support/Edition",
         "[Support]\nEdition=" + hidden(u"x") + "\n", "", formats::utf8ToUtf16(hidden(u"x"))},
        {"section and key names ignore letter case", u"support/Edition",
         "[SUPPORT]\n" + name + "=" + hidden(u"found") + "\n", "", u"found"},
        {"non-ASCII key name and value", u"Support/Schl\u00fcssel",
         utf16File(u"[Support]\nSchl\u00fcssel=Gr\u00f6\u00dfe \u20ac\n"), "",
         u"Gr\u00f6\u00dfe \u20ac"},
        {"non-ASCII protected key name and value", u"Support/Schl\u00fcssel",
         "[Support]\n" + hidden(u"Schl\u00fcssel") + "=" + hidden(u"Gr\u00f6\u00dfe \u20ac") + "\n",
         "", u"Gr\u00f6\u00dfe \u20ac"},
        {"missing files", u"Support/Edition", "", "", u""},
    };
}

TEST_F(KProductConfigTest, LookupOrder)
{
    for (const LookupCase &row : lookupCases()) {
        SCOPED_TRACE(row.name);
        writeConfig("oem.ini", row.oemIni);
        writeConfig("product.dat", row.productDat);
        EXPECT_EQ(answer(row.key), row.expected);
    }
}

TEST_F(KProductConfigTest, MissReadsEverySourceInOrder)
{
    installAuthDll();
    writeConfig("oem.ini", "[Support]\nOther=x\n");
    KProductConfig config(directory());
    clearRecords();
    EXPECT_EQ(config.value(u"Support/Edition"), u"");
    const std::u16string name = formats::utf8ToUtf16(hidden(u"Edition"));
    const std::vector<ProfileRead> expected = {
        {oemIni(), u"Support", name},
        {oemIni(), u"Support", u"Edition"},
        {productDat(), u"Support", name},
        {oemIni(), u"Support", u"Edition"}, // the fallback's plain read
    };
    EXPECT_EQ(g_calls->reads, expected);
    ASSERT_FALSE(g_calls->versionQueries.empty());
    EXPECT_EQ(g_calls->versionQueries.front(), u"\\Support\\Edition");
}

TEST_F(KProductConfigTest, UndecodableOemValueSkipsProductDat)
{
    const std::string name = hidden(u"Edition");
    writeConfig("oem.ini", "[Support]\n" + name + "=" + kBroken + "\n");
    writeConfig("product.dat", "[Support]\n" + name + "=" + hidden(u"dat") + "\n");
    EXPECT_EQ(answer(u"Support/Edition"), u"");
    for (const ProfileRead &read : g_calls->reads)
        EXPECT_NE(read.path, productDat());
}

TEST_F(KProductConfigTest, AuthDllIsTheLastSource)
{
    installAuthDll();
    // Section "StringFileInfo", key name "040904B0\FileVersion": the sub-block path
    // "\StringFileInfo\040904B0\FileVersion".
    const std::u16string key = u"StringFileInfo/040904B0\\FileVersion";
    EXPECT_EQ(answer(key), u"1.2.3.4");
    // Other paths are looked up below the first translation's string table as well.
    EXPECT_EQ(answer(u"/CompanyName"), u"Example Company");
    EXPECT_EQ(answer(u"StringFileInfo/Missing"), u"");

    // An undecodable protected value reaches the version strings through the plain read.
    writeConfig("oem.ini",
                "[StringFileInfo]\n" + hidden(u"040904B0\\FileVersion") + "=" + kBroken + "\n");
    EXPECT_EQ(answer(key), u"1.2.3.4");

    // Any entry of the files comes first.
    writeConfig("oem.ini", "[StringFileInfo]\n040904B0\\FileVersion=from oem.ini\n");
    EXPECT_EQ(answer(key), u"from oem.ini");
    writeConfig("oem.ini", "");
    writeConfig("product.dat", "[StringFileInfo]\n" + hidden(u"040904B0\\FileVersion") + "=" +
                                   hidden(u"from product.dat") + "\n");
    EXPECT_EQ(answer(key), u"from product.dat");

    // A file without a version resource answers nothing.
    writeConfig("product.dat", "");
    installAuthDll("noversion.dll");
    EXPECT_EQ(answer(key), u"");
}

TEST_F(KProductConfigTest, AnswersAreCached)
{
    writeConfig("oem.ini", "[Support]\nEdition=first\n");
    KProductConfig config(directory());
    EXPECT_EQ(config.value(u"Support/Edition"), u"first");
    EXPECT_EQ(config.value(u"Support/Missing"), u"");

    writeConfig("oem.ini", "[Support]\nEdition=second\nMissing=now here\n");
    installAuthDll();
    clearRecords();
    EXPECT_EQ(config.value(u"Support/Edition"), u"first");
    EXPECT_EQ(config.value(u"Support/Missing"), u"");
    EXPECT_TRUE(g_calls->reads.empty());
    EXPECT_TRUE(g_calls->versionQueries.empty());

    // A new reader sees the files as they are.
    KProductConfig fresh(directory());
    EXPECT_EQ(fresh.value(u"Support/Edition"), u"second");
    EXPECT_EQ(fresh.value(u"Support/Missing"), u"now here");
}

TEST_F(KProductConfigTest, KeysDifferingInCaseAreCachedApart)
{
    writeConfig("oem.ini", "[Support]\nEdition=first\n");
    KProductConfig config(directory());
    EXPECT_EQ(config.value(u"Support/Edition"), u"first");
    const std::size_t firstReads = g_calls->reads.size();

    // The other spelling reads the same entry again, under its own names.
    writeConfig("oem.ini", "[Support]\nEdition=second\n");
    EXPECT_EQ(config.value(u"SUPPORT/EDITION"), u"second");
    ASSERT_EQ(g_calls->reads.size(), 2 * firstReads);
    EXPECT_EQ(g_calls->reads.back().section, u"SUPPORT");
    EXPECT_EQ(g_calls->reads.back().key, u"EDITION");

    // Each spelling keeps its own answer.
    writeConfig("oem.ini", "[Support]\nEdition=third\n");
    clearRecords();
    EXPECT_EQ(config.value(u"Support/Edition"), u"first");
    EXPECT_EQ(config.value(u"SUPPORT/EDITION"), u"second");
    EXPECT_TRUE(g_calls->reads.empty());
    EXPECT_EQ(config.value(u"support/edition"), u"third");

    // A protected name is the protected form of the name as asked, so the key name's letter
    // case must match it; the section's need not.
    writeConfig("oem.ini", "[Support]\n" + hidden(u"Edition") + "=" + hidden(u"protected") + "\n");
    EXPECT_EQ(config.value(u"SUPPORT/Edition"), u"protected");
    EXPECT_EQ(config.value(u"Support/EDITIon"), u"");
}

TEST_F(KProductConfigTest, KeySyntax)
{
    installAuthDll();
    writeConfig("oem.ini", "[A]\nB/C=two slashes\n");

    // The section ends at the first "/"; the key name keeps the others.
    KProductConfig config(directory());
    clearRecords();
    EXPECT_EQ(config.value(u"A/B/C"), u"two slashes");
    ASSERT_EQ(g_calls->reads.size(), 2u);
    EXPECT_EQ(g_calls->reads[0],
              (ProfileRead{oemIni(), u"A", formats::utf8ToUtf16(hidden(u"B/C"))}));
    EXPECT_EQ(g_calls->reads[1], (ProfileRead{oemIni(), u"A", u"B/C"}));

    // An empty key name is read as it is: its protected form is empty too.
    clearRecords();
    EXPECT_EQ(config.value(u"Support/"), u"");
    const std::vector<ProfileRead> emptyName = {
        {oemIni(), u"Support", u""},
        {oemIni(), u"Support", u""},
        {productDat(), u"Support", u""},
        {oemIni(), u"Support", u""},
    };
    EXPECT_EQ(g_calls->reads, emptyName);
    ASSERT_FALSE(g_calls->versionQueries.empty());
    EXPECT_EQ(g_calls->versionQueries.front(), u"\\Support\\");

    // Without "/" nothing is read at all, though the version resource holds "FileVersion".
    clearRecords();
    for (const std::u16string key : {u"FileVersion", u"", u"A\\B"}) {
        EXPECT_EQ(config.value(key), u"");
        EXPECT_EQ(config.value(key), u"");
    }
    EXPECT_TRUE(g_calls->reads.empty());
    EXPECT_TRUE(g_calls->versionQueries.empty());
}

TEST_F(KProductConfigTest, IsTrue)
{
    struct Case
    {
        std::string value;
        bool expected;
    };
    const Case cases[] = {
        {"TRUE", true},   {"true", true}, {"tRuE", true},   {"\"True\"", true},
        {"1", false},     {"yes", false}, {"", false},      {"\"true \"", false},
        {"truer", false}, {"tru", false}, {"false", false}, {"on", false},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.value);
        writeConfig("oem.ini", "[Support]\nJUXPDFStandalone=" + row.value + "\n");
        KProductConfig config(directory());
        EXPECT_EQ(config.isTrue(u"Support/JUXPDFStandalone"), row.expected);
    }
    // Protected, and in UTF-16 text: only ASCII letters fold.
    writeConfig("oem.ini",
                "[Support]\n" + hidden(u"JUXPDFStandalone") + "=" + hidden(u"TrUe") + "\n");
    EXPECT_TRUE(KProductConfig(directory()).isTrue(u"Support/JUXPDFStandalone"));
    writeConfig("oem.ini", utf16File(u"[Support]\nJUXPDFStandalone=\uff34\uff32\uff35\uff25\n"));
    EXPECT_FALSE(KProductConfig(directory()).isTrue(u"Support/JUXPDFStandalone"));
    writeConfig("oem.ini", "");
    EXPECT_FALSE(KProductConfig(directory()).isTrue(u"SupportJUXPDFStandalone"));
}

TEST_F(KProductConfigTest, LongValuesAreCut)
{
    const std::string name = hidden(u"Edition");
    // A plain value of more than 2047 characters comes back cut.
    writeConfig("oem.ini", "[Support]\nEdition=" + std::string(3000, 'v') + "\n");
    EXPECT_EQ(answer(u"Support/Edition"), std::u16string(2047, u'v'));

    // A protected form that fits is decoded whole.
    const std::u16string fits(1519, u'f');
    ASSERT_LE(hidden(fits).size(), 2047u);
    writeConfig("oem.ini", "[Support]\n" + name + "=" + hidden(fits) + "\n");
    EXPECT_EQ(answer(u"Support/Edition"), fits);

    // One that does not is cut, fails to decode, and the fallback answers.
    const std::u16string tooLong(1536, u'l');
    ASSERT_GT(hidden(tooLong).size(), 2047u);
    writeConfig("oem.ini", "[Support]\n" + name + "=" + hidden(tooLong) + "\nEdition=fallback\n");
    writeConfig("product.dat", "[Support]\n" + name + "=" + hidden(u"dat") + "\n");
    EXPECT_EQ(answer(u"Support/Edition"), u"fallback");
}

TEST_F(KProductConfigTest, DirectoryEndingInASeparator)
{
    installAuthDll();
    writeConfig("oem.ini", "[Support]\nPlain=from oem.ini\n");
    writeConfig("product.dat",
                "[Support]\n" + hidden(u"Hidden") + "=" + hidden(u"from product.dat") + "\n");
    KProductConfig config(directory() + kSeparator);
    clearRecords();
    EXPECT_EQ(config.value(u"Support/Plain"), u"from oem.ini");
    EXPECT_EQ(config.value(u"Support/Hidden"), u"from product.dat");
    EXPECT_EQ(config.value(u"StringFileInfo/040904B0\\FileVersion"), u"1.2.3.4");
    // The paths keep the doubled separator.
    ASSERT_FALSE(g_calls->reads.empty());
    EXPECT_EQ(g_calls->reads.front().path,
              directory() + kSeparator + kSeparator + u"cfgs" + kSeparator + u"oem.ini");
}

} // namespace
