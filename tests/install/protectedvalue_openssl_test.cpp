// Our cipher and protected forms against OpenSSL's AES in ECB mode with PKCS#7 padding, on random
// keys and values: each side must read what the other wrote.
#include "install/kaescipher.h"
#include "install/protectedvalue.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using Context = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// OpenSSL's ECB encryption or decryption of data; padding on or off. Fails the test on error.
Bytes openssl(const EVP_CIPHER *type, bool encrypt, bool padding, const Bytes &key,
              const Bytes &data)
{
    // The smart pointer frees the context on every way out, including a failed step below.
    Context context(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    // Padding adds 1 to 16 bytes when encrypting, so one spare block is always enough.
    Bytes out(data.size() + 16);
    int length = 0;
    int final = 0;
    // The steps depend on each other and stop at the first failure. The final call writes behind
    // what the update wrote, hence the offset by length. ECB takes no initialisation vector, so
    // that argument is null.
    const bool ok =
        EVP_CipherInit_ex(context.get(), type, nullptr, key.data(), nullptr, encrypt) == 1 &&
        EVP_CIPHER_CTX_set_padding(context.get(), padding) == 1 &&
        EVP_CipherUpdate(context.get(), out.data(), &length, data.data(), int(data.size())) == 1 &&
        EVP_CipherFinal_ex(context.get(), out.data() + length, &final) == 1;
    EXPECT_TRUE(ok) << "OpenSSL failed";
    out.resize(ok ? std::size_t(length + final) : 0);
    return out;
}

std::string opensslBase64(const Bytes &bytes)
{
    // Every 3 bytes begun take 4 characters, and EVP_EncodeBlock also writes a terminating zero:
    // 16 bytes need 24 + 1. The resize to the returned count drops that zero again.
    std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    text.resize(std::size_t(EVP_EncodeBlock(reinterpret_cast<unsigned char *>(text.data()),
                                            bytes.data(), int(bytes.size()))));
    return text;
}

Bytes opensslUnbase64(const std::string &text)
{
    Bytes bytes(text.size() / 4 * 3);
    const int length = EVP_DecodeBlock(
        bytes.data(), reinterpret_cast<const unsigned char *>(text.data()), int(text.size()));
    EXPECT_GE(length, 0);
    // EVP_DecodeBlock counts the padding as bytes.
    const auto padding = std::count(
        text.end() - std::min<std::ptrdiff_t>(2, std::ptrdiff_t(text.size())), text.end(), '=');
    // For 16 bytes the text has 24 characters, which decode to 18; the two "=" at its end bring
    // that down to 16. A failure, reported as -1, is taken as length 0.
    bytes.resize(std::size_t(std::max(0, length)) - std::size_t(padding));
    return bytes;
}

// Exchanges the three characters in which the two base64 alphabets differ, by their place in from
// and to; both must have at least three. The break keeps a replaced character from being replaced
// again.
std::string swapped(std::string text, const char *from, const char *to)
{
    for (char &c : text)
        for (int i = 0; i < 3; ++i)
            if (c == from[i]) {
                c = to[i];
                break;
            }
    return text;
}

class OpensslTest : public ::testing::Test
{
protected:
    Bytes randomBytes(std::size_t count, int lowest = 0)
    {
        std::uniform_int_distribution<int> byte(lowest, 255);
        Bytes bytes(count);
        for (auto &b : bytes)
            b = std::uint8_t(byte(m_random));
        return bytes;
    }
    // Both ends are included, so empty values occur as well.
    std::size_t randomLength(std::size_t most)
    {
        return std::uniform_int_distribution<std::size_t>(0, most)(m_random);
    }

    // The seed is fixed and every test gets a fresh fixture, so a failing round comes back at the
    // same number in the next run of the same build.
    std::mt19937 m_random{20240611};
};

TEST_F(OpensslTest, ProtectedFormsAgreeBothWays)
{
    for (int round = 0; round < 4000; ++round) {
        const Bytes key = randomBytes(32);
        // No zero bytes, so the decoded text is the whole value.
        const Bytes value = randomBytes(randomLength(100), 1);
        const std::string keyText(key.begin(), key.end());
        const std::string plain(value.begin(), value.end());
        SCOPED_TRACE("round " + std::to_string(round) + ", length " + std::to_string(value.size()));

        const std::string theirs = swapped(
            opensslBase64(openssl(EVP_aes_256_ecb(), true, true, key, value)), "+/=", "_-.");
        EXPECT_EQ(decodeProtectedValue(theirs, keyText), plain);

        const std::string ours = encodeProtectedValue(plain, keyText);
        // The two sides differ for the empty value only: theirs is a lone padding block, which
        // decodes to nothing above, while ours is the empty string.
        if (value.empty()) {
            EXPECT_EQ(ours, ""); // OpenSSL would write a block of padding
            continue;
        }
        EXPECT_EQ(ours, theirs);
        const Bytes decrypted = openssl(EVP_aes_256_ecb(), false, true, key,
                                        opensslUnbase64(swapped(ours, "_-.", "+/=")));
        EXPECT_EQ(decrypted, value);
        // One failing round is enough to look into; without the break thousands could follow it.
        if (HasFailure())
            break;
    }
}

TEST_F(OpensslTest, BlocksAgreeForBothKeySizes)
{
    for (const EVP_CIPHER *type : {EVP_aes_128_ecb(), EVP_aes_256_ecb()}) {
        const std::uint32_t keyLength = std::uint32_t(EVP_CIPHER_key_length(type));
        for (int round = 0; round < 500; ++round) {
            const Bytes key = randomBytes(keyLength);
            // One to eight whole blocks. Without padding the length must be a multiple of 16, and
            // the output is as long as the input.
            const Bytes data = randomBytes(16 * (1 + randomLength(7)));
            KAesCipher cipher;
            cipher.setKey(key.data(), keyLength);

            Bytes ours(data.size());
            ASSERT_TRUE(
                cipher.cryptBlocks(KAesCipher::Encrypt, data.data(), ours.data(), data.size()));
            ASSERT_EQ(ours, openssl(type, true, false, key, data)) << "key " << keyLength;
            Bytes back(data.size());
            // The random data itself is decrypted, not the result from above: any block is valid
            // input to the cipher, so decryption is compared on its own and not merely as the
            // inverse of our encryption.
            ASSERT_TRUE(
                cipher.cryptBlocks(KAesCipher::Decrypt, data.data(), back.data(), data.size()));
            ASSERT_EQ(back, openssl(type, false, false, key, data)) << "key " << keyLength;
        }
    }
}

} // namespace
