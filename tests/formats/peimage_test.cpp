/*
 * Runs the PE reader over images held in memory and checks the version resource it finds in them.
 * Sound fixtures go through locateVersionResource, readVersionResource and versionInfoSize, whose
 * answers must agree with each other and with the strings inside the resource. An image without
 * the resource, plain text, short prefixes of a good image and the copies from corruptCopies must
 * all end in size 0. The tests share no state; each loads the bytes it needs.
 */
#include "pecorruption.h"
#include "versionfixtures.h"

#include "formats/bytesource.h"
#include "formats/peimage.h"
#include "formats/versioninfo.h"
#include "formats/versiontree.h"

#include <gtest/gtest.h>

using formats::versionlib::locateVersionResource;
using formats::versionlib::MemorySource;
using formats::versionlib::readVersionResource;
using formats::versionlib::versionInfoSize;

namespace {

// Reads UTF-16 units from the value's offset up to a zero unit or the end of the resource. A path
// that is not found starts at the end, so the loop never runs and the result is empty, just as for
// an empty value.
std::u16string stringValue(const std::vector<unsigned char> &resource, const std::u16string &path)
{
    const auto value =
        formats::versionlib::findVersionValue(resource.data(), resource.size(), path);
    std::u16string text;
    // Both bytes of a unit must lie inside: with 10 bytes the last read is at 8, and an odd last
    // byte is ignored.
    for (std::size_t at = value ? value->offset : resource.size(); at + 1 < resource.size();
         at += 2) {
        const char16_t unit = formats::versionlib::loadU16(&resource[at]);
        if (!unit)
            break;
        text += unit;
    }
    return text;
}

class PeImageFixtureTest : public testing::TestWithParam<std::string>
{
};

TEST_P(PeImageFixtureTest, FindsTheVersionResource)
{
    const std::vector<unsigned char> image = readBytes(versionFixture(GetParam()));
    ASSERT_FALSE(image.empty());
    const MemorySource source(image.data(), image.size());
    const auto location = locateVersionResource(source);
    ASSERT_TRUE(location);
    // The sum is one past the last byte of data, so data that ends with the file is allowed.
    EXPECT_LE(location->data + location->dataSize, image.size());

    const auto resource = readVersionResource(source);
    ASSERT_TRUE(resource);
    EXPECT_EQ(resource->size(), location->dataSize);
    // The root's value is the fixed file information, with its signature.
    const auto fixed =
        formats::versionlib::findVersionValue(resource->data(), resource->size(), u"\\");
    ASSERT_TRUE(fixed);
    EXPECT_EQ(fixed->length, 52u);
    EXPECT_EQ(formats::versionlib::loadU32(&(*resource)[fixed->offset]), 0xFEEF04BDu);
    // The reported size is more than the resource itself: 800 bytes of data give 1604.
    EXPECT_EQ(versionInfoSize(source), location->dataSize * 2 + 4);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, PeImageFixtureTest, testing::ValuesIn(versionedFixtures()),
                         [](const auto &instance) {
                             // GoogleTest takes only letters, digits and underscores here, so
                             // "one.dll" becomes "one_dll". Names must also stay distinct after
                             // the replacement.
                             std::string name = instance.param;
                             for (char &c : name)
                                 if (!isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

TEST(PeImageTest, ReadsPe32AndPe32PlusAlike)
{
    const std::vector<unsigned char> one = readBytes(versionFixture("one.dll"));
    const std::vector<unsigned char> one64 = readBytes(versionFixture("one64.dll"));
    const auto resource = readVersionResource(MemorySource(one.data(), one.size()));
    const auto resource64 = readVersionResource(MemorySource(one64.data(), one64.size()));
    ASSERT_TRUE(resource && resource64);
    // The two images must give the same resource byte for byte, whichever header layout leads to
    // it.
    EXPECT_EQ(*resource, *resource64);
    EXPECT_EQ(stringValue(*resource, u"\\StringFileInfo\\040904B0\\FileVersion"), u"1.2.3.4");
}

TEST(PeImageTest, TakesTheFirstLanguage)
{
    const std::vector<unsigned char> image = readBytes(versionFixture("languages.dll"));
    const auto resource = readVersionResource(MemorySource(image.data(), image.size()));
    ASSERT_TRUE(resource);
    // 0407 is the German language identifier. Had another language been taken, the path would be
    // missing and stringValue would return an empty string.
    EXPECT_EQ(stringValue(*resource, u"\\StringFileInfo\\040704E4\\FileVersion"),
              u"German resource");
}

TEST(PeImageTest, FileWithoutVersionResource)
{
    const std::vector<unsigned char> image = readBytes(versionFixture("noversion.dll"));
    // An empty source also counts as having no resource, so a fixture that failed to load would
    // otherwise pass.
    ASSERT_FALSE(image.empty());
    const MemorySource source(image.data(), image.size());
    EXPECT_FALSE(locateVersionResource(source));
    EXPECT_EQ(versionInfoSize(source), 0u);
}

TEST(PeImageTest, NotAPeImage)
{
    // Long enough that the content, not a short length, has to cause the rejection.
    const std::vector<unsigned char> text(4096, 'x');
    EXPECT_EQ(versionInfoSize(MemorySource(text.data(), text.size())), 0u);
    EXPECT_EQ(versionInfoSize(MemorySource(nullptr, 0)), 0u);
}

TEST(PeImageTest, EveryTruncationBeforeTheDataEndIsRejected)
{
    const std::vector<unsigned char> image = readBytes(versionFixture("one.dll"));
    const auto location = locateVersionResource(MemorySource(image.data(), image.size()));
    ASSERT_TRUE(location);
    // With data at 1000 and 200 bytes long, the prefixes run from 0 to 1199 bytes, the last
    // lacking a single byte.
    for (std::size_t size = 0; size < location->data + location->dataSize; ++size) {
        // Each prefix gets its own allocation, so a read past the cut does not land in the rest of
        // the image.
        const std::vector<unsigned char> cut(image.begin(), image.begin() + std::ptrdiff_t(size));
        ASSERT_EQ(versionInfoSize(MemorySource(cut.data(), cut.size())), 0u) << size;
    }
}

class PeImageCorruptTest : public testing::TestWithParam<std::string>
{
};

TEST_P(PeImageCorruptTest, EveryDamagedCopyHasNoVersionResource)
{
    const std::vector<unsigned char> image = readBytes(versionFixture(GetParam()));
    const std::vector<CorruptCopy> copies = corruptCopies(image);
    // corruptCopies returns nothing for an image without a resource, and the loop would then pass
    // without checking anything.
    ASSERT_GE(copies.size(), 25u);
    for (const CorruptCopy &copy : copies) {
        SCOPED_TRACE(copy.name);
        // Damage that changed no byte would leave a good image, which proves nothing about
        // rejection.
        ASSERT_NE(copy.bytes, image);
        const MemorySource source(copy.bytes.data(), copy.bytes.size());
        EXPECT_FALSE(readVersionResource(source));
        EXPECT_EQ(versionInfoSize(source), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Images, PeImageCorruptTest,
                         testing::Values("one.dll", "one64.dll", "app.exe"),
                         [](const auto &instance) {
                             std::string name = instance.param;
                             for (char &c : name)
                                 if (!isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

} // namespace
