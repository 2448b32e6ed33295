#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// An AES block cipher context (AES-128 or AES-256) working in ECB mode: each 16-byte block is
// encrypted or decrypted on its own. A context holds only the key; every operation computes its
// own key schedule and overwrites it before it returns. The destructor overwrites the key.
class KAesCipher
{
public:
    // The key-schedule area: word 0 the block size (16), word 1 the number of round-key words
    // (44 or 60), then the encryption round keys, then as many decryption round keys for the
    // equivalent inverse cipher; unused words stay zero.
    using KeySchedule = std::array<std::uint32_t, 122>;

    enum Direction
    {
        Decrypt = 0,
        Encrypt = 1
    };

    KAesCipher() = default;
    ~KAesCipher();
    KAesCipher(const KAesCipher &) = delete;
    KAesCipher &operator=(const KAesCipher &) = delete;

    // Copies a key of 16 or 32 bytes and sets the key length; any other length clears the key
    // (key length 0).
    void setKey(const std::uint8_t *key, std::uint32_t length);

    // The key length in bytes: 16, 32, or 0 when no key is set.
    std::uint32_t keyLength() const { return m_keyLength; }

    // Writes the key schedule of the current key into a zero-filled area; does nothing unless
    // the key length is 16 or 32.
    void expandKey(KeySchedule &schedule) const;

    // Encrypts (direction 1) or decrypts (direction 0) the length / 16 whole blocks of input
    // into output, each block on its own; bytes past the last whole block are left alone, and
    // input and output may be the same area. False when no key is set, true otherwise.
    bool cryptBlocks(int direction, const std::uint8_t *input, std::uint8_t *output,
                     std::size_t length) const;

    // Pads length bytes of input with PKCS#7 (1 to 16 bytes of the pad count) and encrypts
    // them into output. Returns the padded length (length rounded down to a multiple of 16,
    // plus 16); with no output it only returns that length. 0 when input is null, length is 0
    // or encryption fails.
    std::size_t encryptPadded(const std::uint8_t *input, std::uint8_t *output,
                              std::size_t length) const;

private:
    // The block size, the word count and the encryption round keys; the rest is left as it is.
    void expandEncryptionKeys(KeySchedule &schedule) const;
    // The decryption round keys, from the encryption round keys already in the schedule.
    void deriveDecryptionKeys(KeySchedule &schedule) const;

    std::uint32_t m_keyLength = 0;
    std::uint8_t m_key[32] = {};
};
