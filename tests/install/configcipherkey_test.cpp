/*
 * Checks that the configuration key is available only between buildConfigCipherKey and
 * releaseConfigCipherKey, and that the built files contain its masked form but not the key. The
 * key is shared state, so a test that builds it must release it again, or a later one would not
 * start from an empty key.
 */
#include "install/configcipherkey.h"

#include "install/configkeymask.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

std::string hexText(std::string_view bytes, const char *digits)
{
    std::string text;
    for (const char c : bytes) {
        // Without the cast a byte from 0x80 up could be negative and index outside digits. 0xAF
        // gives digits 10 and 15.
        const auto byte = static_cast<unsigned char>(c);
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

std::string readFile(const char *path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

TEST(ConfigCipherKeyTest, IsBuiltAndReleased)
{
    EXPECT_TRUE(configCipherKey().empty());
    buildConfigCipherKey();
    ASSERT_EQ(configCipherKey().size(), 32u);
    EXPECT_NE(configCipherKey(), std::string(32, '\0'));
    releaseConfigCipherKey();
    EXPECT_TRUE(configCipherKey().empty());
}

// The built files hold the masked form only: neither the key bytes nor their hexadecimal text.
TEST(ConfigCipherKeyTest, KeyIsNotInTheBuiltFiles)
{
    buildConfigCipherKey();
    // Copied before the release, after which configCipherKey is empty.
    const std::string key(configCipherKey());
    releaseConfigCipherKey();
    const std::string stored(reinterpret_cast<const char *>(configKeyMask.stored), 32);

    for (const char *path : {PHOTOPLUGIN_BUILT_FILES}) {
        SCOPED_TRACE(path);
        const std::string contents = readFile(path);
        // An unreadable file comes back empty and would pass the three absence checks below.
        ASSERT_FALSE(contents.empty());
        EXPECT_NE(contents.find(stored), std::string::npos) << "the masked form is there";
        EXPECT_EQ(contents.find(key), std::string::npos);
        EXPECT_EQ(contents.find(hexText(key, "0123456789abcdef")), std::string::npos);
        EXPECT_EQ(contents.find(hexText(key, "0123456789ABCDEF")), std::string::npos);
    }
}

} // namespace
