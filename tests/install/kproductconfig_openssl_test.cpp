// Configuration entries protected by OpenSSL's AES-256-ECB under the build's key are answered:
// the reader depends on the cipher, not on our implementation of it.
#include "formats/versionfixtures.h"

#include "install/configcipherkey.h"
#include "install/kproductconfig.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

// The protected form of plain made with OpenSSL: AES-256-ECB with PKCS#7 padding under the
// build's key, Base64, and, unless standard is set, "+", "/" and "=" written as "_", "-", ".".
std::string opensslProtect(const std::string &plain, bool standard = false)
{
    // The raw bytes of the key go straight into the cipher, and AES-256 reads exactly 32 of them,
    // hence the size check.
    const std::string_view key = configCipherKey();
    EXPECT_EQ(key.size(), 32u);
    const std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(
        EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    // PKCS#7 adds between 1 and 16 bytes, so 16 spare bytes hold the result for any length of
    // plain.
    std::basic_string<unsigned char> cipher(plain.size() + 16, 0);
    int length = 0;
    int final = 0;
    // The update step writes only whole blocks and the final step appends the padded last one
    // behind them. "TRUE" gives 0 + 16 bytes, "sixteen bytes!!!" gives 16 + 16.
    const bool ok =
        EVP_EncryptInit_ex(context.get(), EVP_aes_256_ecb(), nullptr,
                           reinterpret_cast<const unsigned char *>(key.data()), nullptr) == 1 &&
        EVP_EncryptUpdate(context.get(), cipher.data(), &length,
                          reinterpret_cast<const unsigned char *>(plain.data()),
                          int(plain.size())) == 1 &&
        EVP_EncryptFinal_ex(context.get(), cipher.data() + length, &final) == 1;
    EXPECT_TRUE(ok) << "OpenSSL failed";
    // Base64 takes 4 characters for every 3 bytes begun, and EVP_EncodeBlock also writes a closing
    // NUL. 16 cipher bytes need 4 * 6 + 1 = 25 characters, and the resize then drops the NUL to
    // leave 24.
    std::string text(4 * ((std::size_t(length + final) + 2) / 3) + 1, '\0');
    text.resize(std::size_t(EVP_EncodeBlock(reinterpret_cast<unsigned char *>(text.data()),
                                            cipher.data(), length + final)));
    if (!standard) {
        // An entry's name ends at the first "=" of its line, so a protected name must not contain
        // the Base64 padding character.
        for (char &c : text)
            c = c == '+' ? '_' : c == '/' ? '-' : c == '=' ? '.' : c;
    }
    return text;
}

void write(const std::filesystem::path &file, const std::string &bytes)
{
    std::filesystem::create_directories(file.parent_path());
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // a reader opens it.
    std::ofstream(file, std::ios::binary) << bytes;
}

TEST(KProductConfigOpensslTest, AnswersEntriesProtectedByOpenssl)
{
    // Comes before the first opensslProtect, which takes the key from configCipherKey.
    buildConfigCipherKey();
    const TemporaryDirectory folder;
    // The literal is split before "e" because a hex escape takes in every hex digit that follows
    // it. Only the value of "Standard" uses the standard alphabet, its name does not.
    write(folder.path() / "cfgs" / "oem.ini",
          "[Support]\n" + opensslProtect("JUXPDFStandalone") + "=" + opensslProtect("TRUE") + "\n" +
              opensslProtect("Gr\xc3\xb6\xc3\x9f"
                             "e") +
              "=" + opensslProtect("sixteen bytes!!!") + "\n" + opensslProtect("Standard") + "=" +
              opensslProtect("written with + / =", true) + "\n");
    // The value is 50 bytes of UTF-8, so it covers four cipher blocks and shows that more than one
    // block is decoded.
    write(folder.path() / "cfgs" / "product.dat",
          "[Product]\n" + opensslProtect("Name") + "=" +
              opensslProtect("Caf\xc3\xa9 \xe2\x82\xac " + std::string(40, 'x')) + "\n");

    KProductConfig config(folder.path().u16string());
    EXPECT_TRUE(config.isTrue(u"Support/JUXPDFStandalone"));
    EXPECT_EQ(config.value(u"Support/Gr\u00f6\u00dfe"), u"sixteen bytes!!!");
    EXPECT_EQ(config.value(u"Support/Standard"), u"written with + / =");
    EXPECT_EQ(config.value(u"Product/Name"), u"Caf\u00e9 \u20ac " + std::u16string(40, u'x'));
}

} // namespace
