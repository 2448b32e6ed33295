/*
 * Checks KAesCipher against published AES vectors and pins its behaviour for unsupported keys,
 * partial blocks, padding and use in place. Two tests look for what the cipher leaves in memory:
 * one scans the stack after a call has returned, the other reads an object's storage after its
 * destructor has run. Both use the key from stackProbeKey, and the stack test depends on its two
 * helpers running directly one after the other.
 */
#include "install/kaescipher.h"

#include "hex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace {

struct ExampleVector
{
    const char *name;
    const char *key;
    const char *plain;
    const char *cipher;
};

// The example vectors of FIPS-197, appendix C.
const ExampleVector ExampleVectors[] = {
    {"aes128", "000102030405060708090a0b0c0d0e0f", "00112233445566778899aabbccddeeff",
     "69c4e0d86a7b0430d8cdb78070b4c55a"},
    {"aes256", "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
     "00112233445566778899aabbccddeeff", "8ea2b7ca516745bfeafc49904b496089"},
};

void setKey(KAesCipher &cipher, const std::vector<std::uint8_t> &key)
{
    cipher.setKey(key.data(), std::uint32_t(key.size()));
}

TEST(KAesCipherTest, MatchesTheExampleVectorsBothWays)
{
    for (const ExampleVector &vector : ExampleVectors) {
        SCOPED_TRACE(vector.name);
        KAesCipher cipher;
        setKey(cipher, fromHex(vector.key));
        // Three copies of the block: in ECB mode each gives the same cipher block.
        std::vector<std::uint8_t> plain;
        std::vector<std::uint8_t> expected;
        for (int i = 0; i < 3; ++i) {
            const auto p = fromHex(vector.plain);
            const auto c = fromHex(vector.cipher);
            plain.insert(plain.end(), p.begin(), p.end());
            expected.insert(expected.end(), c.begin(), c.end());
        }
        std::vector<std::uint8_t> encrypted(plain.size());
        ASSERT_TRUE(
            cipher.cryptBlocks(KAesCipher::Encrypt, plain.data(), encrypted.data(), plain.size()));
        EXPECT_EQ(encrypted, expected);
        std::vector<std::uint8_t> decrypted(plain.size());
        ASSERT_TRUE(cipher.cryptBlocks(KAesCipher::Decrypt, encrypted.data(), decrypted.data(),
                                       encrypted.size()));
        EXPECT_EQ(decrypted, plain);
    }
}

// The key expansions of FIPS-197, appendix A: first and last round-key words.
TEST(KAesCipherTest, ScheduleHoldsEncryptionThenDecryptionKeys)
{
    struct Case
    {
        const char *key;
        // Four words for each round key: 10 rounds and the initial key give 44, 14 rounds give 60.
        std::uint32_t words;
        std::uint32_t firstDerived;
        std::uint32_t last;
    };
    const Case cases[] = {
        {"2b7e151628aed2a6abf7158809cf4f3c", 44, 0xa0fafe17, 0xb6630ca6},
        {"603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4", 60, 0x9ba35411,
         0x706c631e},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        const auto key = fromHex(c.key);
        KAesCipher cipher;
        setKey(cipher, key);
        KAesCipher::KeySchedule schedule{};
        cipher.expandKey(schedule);

        EXPECT_EQ(schedule[0], 16u);
        EXPECT_EQ(schedule[1], c.words);
        // The schedule holds the block size, the word count, the encryption words and then as many
        // decryption words. With 60 words these start at 2 and 62, and everything from 122 on
        // stays zero.
        const std::uint32_t *encryption = schedule.data() + 2;
        const std::uint32_t *decryption = encryption + c.words;
        const std::size_t keyWords = key.size() / 4;
        EXPECT_EQ(encryption[0], std::uint32_t(key[0]) << 24 | std::uint32_t(key[1]) << 16 |
                                     std::uint32_t(key[2]) << 8 | key[3]);
        // The expansion starts with the key itself, so the first derived word is number 4 for a
        // 16-byte key and number 8 for a 32-byte key.
        EXPECT_EQ(encryption[keyWords], c.firstDerived);
        EXPECT_EQ(encryption[c.words - 1], c.last);
        // The outer round keys swap places unchanged; the inner ones differ (InvMixColumns).
        for (std::uint32_t i = 0; i < 4; ++i) {
            // With 44 words, decryption 0 to 3 equal encryption 40 to 43 and decryption 40 to 43
            // equal encryption 0 to 3, while decryption 4 to 7 belong to encryption 36 to 39 in
            // transformed form.
            EXPECT_EQ(decryption[i], encryption[c.words - 4 + i]);
            EXPECT_EQ(decryption[c.words - 4 + i], encryption[i]);
            EXPECT_NE(decryption[4 + i], encryption[c.words - 8 + i]);
        }
        for (std::size_t i = 2 + 2 * c.words; i < schedule.size(); ++i)
            EXPECT_EQ(schedule[i], 0u) << "word " << i;
    }
}

#if defined(__GNUC__) || defined(__clang__)
// Inlined, the two helpers below could share their caller's frame, and the scan might no longer
// cover the stack that the cipher used.
#define TEST_NOINLINE __attribute__((noinline))
#else
#define TEST_NOINLINE
#endif

const std::vector<std::uint8_t> &stackProbeKey()
{
    static const std::vector<std::uint8_t> key =
        fromHex("5be1c7a30d9e42f6817c3b0a64d2e95f1c8a7e3d02b946f5a9d8c1e7306b4f2a");
    return key;
}

// Both ways through a context of their own, in a frame that is gone when this returns.
TEST_NOINLINE void cryptInOwnFrame()
{
    KAesCipher cipher;
    setKey(cipher, stackProbeKey());
    std::uint8_t block[16] = {};
    cipher.cryptBlocks(KAesCipher::Encrypt, block, block, sizeof block);
    cipher.cryptBlocks(KAesCipher::Decrypt, block, block, sizeof block);
}

// Whether the stack below the caller still holds the start of a key schedule for the key: the
// block size, the word count and the key's first words, as the schedule keeps them.
TEST_NOINLINE bool stackHoldsKeySchedule()
{
    const std::vector<std::uint8_t> &key = stackProbeKey();
    // The first two words of a schedule for a 32-byte key. The loop adds the next two, taking the
    // key high byte first, so bytes 00 01 02 03 give 0x00010203.
    std::uint32_t words[4] = {16, 60};
    for (std::size_t i = 0; i < 2; ++i)
        words[2 + i] = std::uint32_t(key[4 * i]) << 24 | std::uint32_t(key[4 * i + 1]) << 16 |
                       std::uint32_t(key[4 * i + 2]) << 8 | key[4 * i + 3];
    unsigned char pattern[sizeof words];
    std::memcpy(pattern, words, sizeof words);
    // Not initialised, because it takes up stack that the earlier call has used, and filling it
    // would erase what is being looked for. volatile keeps the compiler from dropping the reads.
    volatile unsigned char area[64 * 1024];
    for (std::size_t at = 0; at + sizeof pattern <= sizeof area; at += 4) {
        std::size_t same = 0;
        while (same < sizeof pattern && area[at + same] == pattern[same])
            ++same;
        if (same == sizeof pattern)
            return true;
    }
    return false;
}

TEST(KAesCipherTest, LeavesNoKeyScheduleOnTheStack)
{
    // No other call may come between these two lines, as its frame could overwrite the area to be
    // scanned.
    cryptInOwnFrame();
    EXPECT_FALSE(stackHoldsKeySchedule());
}

// The object lives in storage of the test's own, which outlasts it, so its bytes can be read
// once it is gone: no part of the key may be left there.
TEST(KAesCipherTest, DestructionWipesTheKey)
{
    const std::vector<std::uint8_t> &key = stackProbeKey();
    alignas(KAesCipher) unsigned char storage[sizeof(KAesCipher)];
    KAesCipher *cipher = new (storage) KAesCipher;
    setKey(*cipher, key);
    // Shows that the object holds the key as plain bytes in one piece; without this, finding
    // nothing after the destructor would prove nothing.
    ASSERT_NE(std::search(storage, storage + sizeof storage, key.begin(), key.end()),
              storage + sizeof storage);
    cipher->~KAesCipher();
    const volatile unsigned char *bytes = storage;
    const std::vector<std::uint8_t> left(bytes, bytes + sizeof storage);
    // Where four bytes of the key in a row are still found, by their place in the key.
    std::vector<std::size_t> kept;
    // Tries the 29 overlapping runs of four bytes, so a wipe that missed part of the key is
    // noticed, and the failure message lists the offsets.
    for (std::size_t at = 0; at + 4 <= key.size(); ++at)
        if (std::search(left.begin(), left.end(), key.begin() + std::ptrdiff_t(at),
                        key.begin() + std::ptrdiff_t(at) + 4) != left.end())
            kept.push_back(at);
    EXPECT_EQ(kept, std::vector<std::size_t>{});
}

TEST(KAesCipherTest, WithoutAKeyDoesNothing)
{
    KAesCipher cipher;
    const std::uint8_t key[24] = {};
    cipher.setKey(key, sizeof key); // 24-byte keys are not supported
    EXPECT_EQ(cipher.keyLength(), 0u);

    KAesCipher::KeySchedule schedule{};
    cipher.expandKey(schedule);
    EXPECT_EQ(schedule, KAesCipher::KeySchedule{});

    // The 1 differs from the zeroed output, so input passed through unencrypted would be seen.
    std::uint8_t block[16] = {1};
    std::uint8_t out[16] = {};
    EXPECT_FALSE(cipher.cryptBlocks(KAesCipher::Encrypt, block, out, sizeof block));
    EXPECT_EQ(cipher.encryptPadded(block, out, sizeof block), 0u);
    EXPECT_EQ(out[0], 0) << "no plain bytes reach the output";
}

TEST(KAesCipherTest, ProcessesWholeBlocksOnly)
{
    KAesCipher cipher;
    setKey(cipher, fromHex(ExampleVectors[1].key));
    std::vector<std::uint8_t> input = fromHex(ExampleVectors[1].plain);
    input.insert(input.end(), {1, 2, 3, 4});
    std::vector<std::uint8_t> output(20, 0xee);

    // 15 bytes hold no whole block, so the call succeeds and writes nothing. Of the 20 bytes below
    // the first 16 are encrypted, and the 0xee filler shows that the last four places were left
    // alone.
    EXPECT_TRUE(cipher.cryptBlocks(KAesCipher::Encrypt, input.data(), output.data(), 15));
    EXPECT_EQ(output, std::vector<std::uint8_t>(20, 0xee));

    EXPECT_TRUE(cipher.cryptBlocks(KAesCipher::Encrypt, input.data(), output.data(), 20));
    std::vector<std::uint8_t> expected = fromHex(ExampleVectors[1].cipher);
    expected.insert(expected.end(), 4, 0xee);
    EXPECT_EQ(output, expected);

    // In place gives the same.
    EXPECT_TRUE(cipher.cryptBlocks(KAesCipher::Encrypt, input.data(), input.data(), 16));
    EXPECT_TRUE(std::equal(input.begin(), input.begin() + 16, expected.begin()));
}

TEST(KAesCipherTest, PadsToTheNextWholeBlock)
{
    KAesCipher cipher;
    setKey(cipher, fromHex(ExampleVectors[1].key));
    const std::vector<std::uint8_t> text(40, 'x');
    EXPECT_EQ(cipher.encryptPadded(nullptr, nullptr, 5), 0u);
    EXPECT_EQ(cipher.encryptPadded(text.data(), nullptr, 0), 0u);

    for (std::size_t length : {1u, 15u, 16u, 17u, 32u, 40u}) {
        SCOPED_TRACE(length);
        // Between 1 and 16 bytes are added, so a whole block is followed by a full block of
        // padding: 15 gives 16, 16 gives 32 and 40 gives 48.
        const std::size_t padded = length / 16 * 16 + 16;
        // Without an output buffer the call reports the size needed.
        EXPECT_EQ(cipher.encryptPadded(text.data(), nullptr, length), padded);
        std::vector<std::uint8_t> output(padded);
        ASSERT_EQ(cipher.encryptPadded(text.data(), output.data(), length), padded);
        std::vector<std::uint8_t> decrypted(padded);
        ASSERT_TRUE(
            cipher.cryptBlocks(KAesCipher::Decrypt, output.data(), decrypted.data(), padded));
        std::vector<std::uint8_t> expected(text.begin(), text.begin() + std::ptrdiff_t(length));
        // Each added byte holds the number of bytes added: length 40 ends in eight bytes of value
        // 8, length 16 in sixteen of value 16.
        expected.resize(padded, std::uint8_t(padded - length));
        EXPECT_EQ(decrypted, expected);
    }
}

} // namespace
