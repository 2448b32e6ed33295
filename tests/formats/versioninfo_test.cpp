/*
 * Checks how a version resource is copied into a caller's buffer and how values are looked up in
 * the copy. The fixture class loads one PE image, takes its resource and the tree length from it,
 * and the copy tests derive their buffer sizes from these. Buffers start filled with 0xAA and are
 * longer than the room announced, so a write past the limit shows up as a changed byte.
 */
#include "versionfixtures.h"

#include "formats/bytesource.h"
#include "formats/versioninfo.h"

#include <gtest/gtest.h>

#include <cstring>

using formats::versionlib::copyVersionInfo;
using formats::versionlib::loadU16;
using formats::versionlib::MemorySource;
using formats::versionlib::queryVersionValue;
using formats::versionlib::readVersionResource;

namespace {

class VersionInfoCopyTest : public testing::Test
{
protected:
    // A fatal failure here keeps the test body from running, so the tests may rely on a loaded
    // resource.
    void SetUp() override
    {
        m_image = readBytes(versionFixture("one.dll"));
        const auto resource = readVersionResource(MemorySource(m_image.data(), m_image.size()));
        ASSERT_TRUE(resource);
        m_resource = *resource;
        // The first 16 bits of the resource are the root node's length. The resource itself can be
        // longer than that tree.
        m_treeLength = loadU16(m_resource.data());
    }

    // The buffer copyVersionInfo fills, given length bytes of room, each byte first 0xAA.
    std::vector<unsigned char> copy(std::size_t length, bool expectSuccess = true)
    {
        // The 16 bytes past length also let callers look just behind the announced room without
        // leaving the vector.
        std::vector<unsigned char> buffer(length + 16, 0xAA);
        EXPECT_EQ(copyVersionInfo(MemorySource(m_image.data(), m_image.size()),
                                  static_cast<std::uint32_t>(length), buffer.data()),
                  expectSuccess);
        return buffer;
    }

    std::vector<unsigned char> m_image;
    std::vector<unsigned char> m_resource;
    std::size_t m_treeLength = 0;
};

TEST_F(VersionInfoCopyTest, FullBufferGetsTheResourceAndTheSignature)
{
    const std::size_t length = m_resource.size() * 2 + 4;
    const std::vector<unsigned char> buffer = copy(length);
    EXPECT_TRUE(std::equal(m_resource.begin(), m_resource.begin() + std::ptrdiff_t(m_treeLength),
                           buffer.begin()));
    EXPECT_EQ(std::memcmp(&buffer[m_treeLength], "FE2X", 4), 0);
    // Starts at the first byte neither the resource nor the signature can reach, whichever ends
    // later.
    for (std::size_t at = std::max(m_resource.size(), m_treeLength + 4); at < buffer.size(); ++at)
        ASSERT_EQ(buffer[at], 0xAA) << at;
}

TEST_F(VersionInfoCopyTest, SignatureOnlyWhenItFitsAfterTheTree)
{
    // With 0 to 3 bytes left after the tree, the four-byte signature does not fit and must not
    // appear whole.
    for (std::size_t extra = 0; extra < 4; ++extra) {
        const std::vector<unsigned char> buffer = copy(m_treeLength + extra);
        EXPECT_NE(std::memcmp(&buffer[m_treeLength], "FE2X", 4), 0) << extra;
    }
    const std::vector<unsigned char> buffer = copy(m_treeLength + 4);
    EXPECT_EQ(std::memcmp(&buffer[m_treeLength], "FE2X", 4), 0);
}

TEST_F(VersionInfoCopyTest, ShortBufferGetsACutTreeThatQueriesStayIn)
{
    EXPECT_EQ(copy(0), std::vector<unsigned char>(16, 0xAA));
    for (const std::size_t length :
         {std::size_t(1), std::size_t(7), std::size_t(100), m_treeLength - 1}) {
        SCOPED_TRACE(length);
        const std::vector<unsigned char> buffer = copy(length);
        EXPECT_EQ(buffer[length], 0xAA);
        // One byte cannot hold the 16-bit length field checked next.
        if (length < 2)
            continue;
        // The copy's length field holds the cut length, not the original tree's, which is what
        // tells a query where to stop.
        EXPECT_EQ(loadU16(buffer.data()), length);
        // Queries on an exact-size copy of the cut tree never read past it.
        std::vector<unsigned char> exact(buffer.begin(), buffer.begin() + std::ptrdiff_t(length));
        const void *value = nullptr;
        std::uint32_t valueLength = 0;
        // The results are ignored, since a cut tree may or may not still hold these values.
        queryVersionValue(exact.data(), u"\\VarFileInfo\\Translation", &value, &valueLength);
        queryVersionValue(exact.data(), u"\\StringFileInfo\\040904B0\\FileVersion", &value,
                          &valueLength);
    }
}

TEST_F(VersionInfoCopyTest, NoResourceLeavesTheBufferAlone)
{
    const std::vector<unsigned char> none = readBytes(versionFixture("noversion.dll"));
    std::vector<unsigned char> buffer(64, 0xAA);
    EXPECT_FALSE(copyVersionInfo(MemorySource(none.data(), none.size()), 64, buffer.data()));
    EXPECT_EQ(buffer, std::vector<unsigned char>(64, 0xAA));
}

TEST(VersionQueryTest, OutputsAsTheSystemSetsThem)
{
    const std::vector<unsigned char> image = readBytes(versionFixture("one.dll"));
    const auto resource = readVersionResource(MemorySource(image.data(), image.size()));
    ASSERT_TRUE(resource);
    // The address of image serves as a marker that no lookup would return, so an output left alone
    // can be told from one that was set.
    const void *untouched = &image;
    const void *value = untouched;
    std::uint32_t length = 77;

    // A failed lookup leaves the value pointer as it was but sets the length to 0.
    EXPECT_FALSE(queryVersionValue(resource->data(), u"\\Missing", &value, &length));
    EXPECT_EQ(value, untouched);
    EXPECT_EQ(length, 0u);

    EXPECT_TRUE(
        queryVersionValue(resource->data(), u"\\VarFileInfo\\Translation", &value, &length));
    EXPECT_EQ(length, 4u);
    // Language 0x0409 and code page 0x04B0, each stored low byte first.
    EXPECT_EQ(std::memcmp(value, "\x09\x04\xB0\x04", 4), 0);

    // The length output may be null; a null block or a null value output makes the query fail.
    EXPECT_TRUE(queryVersionValue(resource->data(), u"\\", &value, nullptr));
    EXPECT_FALSE(queryVersionValue(nullptr, u"\\", &value, &length));
    EXPECT_FALSE(queryVersionValue(resource->data(), u"\\", nullptr, &length));
}

} // namespace
