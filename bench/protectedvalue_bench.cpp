// Encoding and decoding protected values of 16, 32 and 64 bytes, ours against OpenSSL's EVP
// interface doing the same work per value: key set-up, PKCS#7 padding, AES-256-ECB, Base64 with
// the exchanged characters. Prints Google Benchmark's figures, then time per value and the ratio
// of ours to OpenSSL's. OPENSSL_ia32cap="~0x200000200000000" turns OpenSSL's AES-NI off.
#include "install/protectedvalue.h"

#include "medianreporter.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The 32 characters serve directly as the 32 bytes of an AES-256 key.
const std::string Key = "0123456789abcdef0123456789abcdef";
// All are whole AES blocks, so PKCS#7 adds a full block to each: 16 bytes encrypt to 32, 32 to 48
// and 64 to 80.
const int Sizes[] = {16, 32, 64};

// The letters a to z in turn, starting again at index 26, so each size always gives the same
// value.
std::string valueOfSize(std::size_t size)
{
    std::string value(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        value[i] = char('a' + i % 26);
    return value;
}

// This swaps '-' and '_' compared with the usual URL-safe Base64 alphabet, so a ready-made
// URL-safe codec would not give the same text.
char toProtected(char c)
{
    return c == '+' ? '_' : c == '/' ? '-' : c == '=' ? '.' : c;
}

// The inverse of toProtected; characters outside the three pairs pass unchanged.
char toStandard(char c)
{
    return c == '_' ? '+' : c == '-' ? '/' : c == '.' ? '=' : c;
}

// OpenSSL's side: the cipher fetched once and one context, set up afresh with the key for each
// value, as cheap as its interface allows.
class Openssl
{
public:
    Openssl()
        : m_cipher(EVP_CIPHER_fetch(nullptr, "AES-256-ECB", nullptr)),
          m_context(EVP_CIPHER_CTX_new())
    {}
    ~Openssl()
    {
        EVP_CIPHER_CTX_free(m_context);
        EVP_CIPHER_free(m_cipher);
    }

    // Returns an empty string when any cipher step fails.
    std::string encode(const std::string &plain)
    {
        // Padding adds at most one block of 16 bytes.
        std::vector<unsigned char> encrypted(plain.size() + 16);
        int length = 0;
        int final = 0;
        const auto *key = reinterpret_cast<const unsigned char *>(Key.data());
        // Passing the key expands it again on every call, which is part of the work compared. ECB
        // takes no initialisation vector, hence the null, and padding is on by default.
        if (EVP_EncryptInit_ex2(m_context, m_cipher, key, nullptr, nullptr) != 1 ||
            EVP_EncryptUpdate(m_context, encrypted.data(), &length,
                              reinterpret_cast<const unsigned char *>(plain.data()),
                              int(plain.size())) != 1 ||
            EVP_EncryptFinal_ex(m_context, encrypted.data() + length, &final) != 1)
            return {};
        // EVP_EncodeBlock also writes a terminating zero, hence the extra byte. For 32 encrypted
        // bytes this reserves 4 * (34 / 3) + 1 = 45, and the returned length of 44 then cuts the
        // zero off.
        std::string text(4 * ((length + final + 2) / 3) + 1, '\0');
        text.resize(std::size_t(EVP_EncodeBlock(reinterpret_cast<unsigned char *>(text.data()),
                                                encrypted.data(), length + final)));
        std::transform(text.begin(), text.end(), text.begin(), toProtected);
        return text;
    }

    std::string decode(const std::string &form)
    {
        std::string text(form.size(), '\0');
        std::transform(form.begin(), form.end(), text.begin(), toStandard);
        std::vector<unsigned char> decoded(text.size() / 4 * 3);
        int length = EVP_DecodeBlock(
            decoded.data(), reinterpret_cast<const unsigned char *>(text.data()), int(text.size()));
        // Empty text stops here too, so the look at the last two characters below always has
        // characters to read.
        if (length <= 0)
            return {};
        // EVP_DecodeBlock counts padding characters as decoded bytes: 44 characters give 33, and
        // the single '=' brings that back to 32. Otherwise the length would not be whole blocks
        // and the final step would fail.
        length -= int(std::count(text.end() - 2, text.end(), '='));
        std::string plain(std::size_t(length) + 16, '\0');
        auto *out = reinterpret_cast<unsigned char *>(plain.data());
        int written = 0;
        int final = 0;
        const auto *key = reinterpret_cast<const unsigned char *>(Key.data());
        // The update holds back the last block, and the final step checks and strips its padding.
        // For 32 encrypted bytes the update writes 16 and the final step 0, leaving the 16 of the
        // plain value.
        if (EVP_DecryptInit_ex2(m_context, m_cipher, key, nullptr, nullptr) != 1 ||
            EVP_DecryptUpdate(m_context, out, &written, decoded.data(), length) != 1 ||
            EVP_DecryptFinal_ex(m_context, out + written, &final) != 1)
            return {};
        plain.resize(std::size_t(written + final));
        return plain;
    }

private:
    EVP_CIPHER *m_cipher;
    // Shared by encode and decode; each call initialises it anew, so nothing carries over from the
    // value before.
    EVP_CIPHER_CTX *m_context;
};

void encodeOurs(benchmark::State &state)
{
    // Made ahead of the loop, so building the value is not timed.
    const std::string plain = valueOfSize(std::size_t(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(encodeProtectedValue(plain, Key));
}

void encodeOpenssl(benchmark::State &state)
{
    Openssl openssl;
    const std::string plain = valueOfSize(std::size_t(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(openssl.encode(plain));
}

void decodeOurs(benchmark::State &state)
{
    const std::string form = encodeProtectedValue(valueOfSize(std::size_t(state.range(0))), Key);
    for (auto _ : state)
        benchmark::DoNotOptimize(decodeProtectedValue(form, Key));
}

void decodeOpenssl(benchmark::State &state)
{
    Openssl openssl;
    const std::string plain = valueOfSize(std::size_t(state.range(0)));
    const std::string form = encodeProtectedValue(plain, Key);
    // A ratio means something only if both sides produce the same form, so both directions are
    // compared before timing. On a mismatch the run is marked as failed and returns without
    // entering its loop.
    if (openssl.decode(form) != plain || openssl.encode(plain) != form) {
        state.SkipWithError("OpenSSL disagrees with our protected form");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(openssl.decode(form));
}

// Each Arg becomes a run of its own, named after the function and size, such as "encodeOurs/16".
void sizes(benchmark::internal::Benchmark *benchmark)
{
    for (int size : Sizes)
        benchmark->Arg(size);
    benchmark->Unit(benchmark::kNanosecond);
}

BENCHMARK(encodeOurs)->Apply(sizes);
BENCHMARK(encodeOpenssl)->Apply(sizes);
BENCHMARK(decodeOurs)->Apply(sizes);
BENCHMARK(decodeOpenssl)->Apply(sizes);

// Google Benchmark's console output, then a table of ours against OpenSSL's per value.
class RatioReporter : public bench::MedianReporter
{
public:
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        // Only printed here, so that the table shows which setting its figures were taken under.
        const char *capabilities = std::getenv("OPENSSL_ia32cap");
        std::printf("\nOpenSSL capabilities: %s\n",
                    capabilities ? capabilities : "as detected (AES-NI where the CPU has it)");
        std::printf("%-8s %6s %12s %14s %8s\n", "", "bytes", "ours ns", "OpenSSL ns", "ratio");
        for (const char *operation : {"encode", "decode"}) {
            for (int size : Sizes) {
                const std::string suffix = "/" + std::to_string(size);
                // Rebuilds the registered name, as in "encode" + "Ours" + "/16"; renaming a
                // benchmark function without changing this would lose its rows.
                const double *ours = nanoseconds(operation + std::string("Ours") + suffix);
                const double *theirs = nanoseconds(operation + std::string("Openssl") + suffix);
                // A row needs both sides, so it is left out when either figure is absent.
                if (!ours || !theirs)
                    continue;
                // A ratio below 1 means ours took less time: 50 ns against 100 ns prints 0.50.
                std::printf("%-8s %6d %12.1f %14.1f %8.2f\n", operation, size, *ours, *theirs,
                            *ours / *theirs);
            }
        }
    }
};

} // namespace

int main(int argc, char **argv)
{
    RatioReporter reporter;
    return bench::runBenchmarks(argc, argv, reporter);
}
