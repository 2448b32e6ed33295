/*
 * Encrypts and decrypts 16-byte blocks with AES under a 16- or 32-byte key, using the precomputed
 * round tables. setKey stores the raw key; cryptBlocks expands it afresh on each call into a local
 * schedule, runs each whole block through it independently of the others, and wipes it. A schedule
 * holds the block size, the word count, the encryption round keys and then the decryption round
 * keys. encryptPadded adds padding and lets cryptBlocks work in place.
 */
#include "install/kaescipher.h"

#include "install/aestables.h"
#include "install/securewipe.h"

#include <cstring>

namespace {

constexpr std::size_t BlockSize = 16;

// Short names for the shared tables. The digit in E0 to E3 and D0 to D3 is the row of the byte
// looked up: the table's rotation by 8 bits per row puts that byte's share of the mixed column in
// place, so four lookups joined by XOR give a whole column.
const auto &S = aes::tables.sbox;
const auto &InvS = aes::tables.inverseSbox;
const auto &E0 = aes::tables.encrypt[0];
const auto &E1 = aes::tables.encrypt[1];
const auto &E2 = aes::tables.encrypt[2];
const auto &E3 = aes::tables.encrypt[3];
const auto &D0 = aes::tables.decrypt[0];
const auto &D1 = aes::tables.decrypt[1];
const auto &D2 = aes::tables.decrypt[2];
const auto &D3 = aes::tables.decrypt[3];

// Builds the word from single bytes, so the result is big-endian on any host and p needs no
// alignment.
inline std::uint32_t loadWord(const std::uint8_t *p)
{
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

inline void storeWord(std::uint8_t *p, std::uint32_t word)
{
    p[0] = std::uint8_t(word >> 24);
    p[1] = std::uint8_t(word >> 16);
    p[2] = std::uint8_t(word >> 8);
    p[3] = std::uint8_t(word);
}

// Row 0 is the most significant byte, as in the tables: row 2 of 0x11223344 is shifted down by 8
// and gives 0x33.
inline std::uint8_t byte(std::uint32_t word, unsigned row)
{
    return std::uint8_t(word >> (24 - 8 * row));
}

inline std::uint32_t subWord(std::uint32_t word)
{
    return aes::column(S[byte(word, 0)], S[byte(word, 1)], S[byte(word, 2)], S[byte(word, 3)]);
}

// InvMixColumns of one column: the decryption tables apply InvSubBytes first, so the S-box
// undoes it.
inline std::uint32_t invMixColumn(std::uint32_t word)
{
    return D0[S[byte(word, 0)]] ^ D1[S[byte(word, 1)]] ^ D2[S[byte(word, 2)]] ^
           D3[S[byte(word, 3)]];
}

// rk holds 4 * (rounds + 1) words: one round key before the first round and one for each round.
// The input is fully loaded before anything is stored, so in and out may be the same block.
void encryptBlock(const std::uint32_t *rk, unsigned rounds, const std::uint8_t *in,
                  std::uint8_t *out)
{
    std::uint32_t s0 = loadWord(in) ^ rk[0];
    std::uint32_t s1 = loadWord(in + 4) ^ rk[1];
    std::uint32_t s2 = loadWord(in + 8) ^ rk[2];
    std::uint32_t s3 = loadWord(in + 12) ^ rk[3];
    for (unsigned round = 1; round < rounds; ++round) {
        rk += 4;
        // ShiftRows happens in the choice of words: row r of new column c comes from old column (c
        // + r) modulo 4.
        const std::uint32_t t0 =
            E0[byte(s0, 0)] ^ E1[byte(s1, 1)] ^ E2[byte(s2, 2)] ^ E3[byte(s3, 3)] ^ rk[0];
        const std::uint32_t t1 =
            E0[byte(s1, 0)] ^ E1[byte(s2, 1)] ^ E2[byte(s3, 2)] ^ E3[byte(s0, 3)] ^ rk[1];
        const std::uint32_t t2 =
            E0[byte(s2, 0)] ^ E1[byte(s3, 1)] ^ E2[byte(s0, 2)] ^ E3[byte(s1, 3)] ^ rk[2];
        const std::uint32_t t3 =
            E0[byte(s3, 0)] ^ E1[byte(s0, 1)] ^ E2[byte(s1, 2)] ^ E3[byte(s2, 3)] ^ rk[3];
        // Replaced only now, because each new column reads a byte from all four old ones.
        s0 = t0;
        s1 = t1;
        s2 = t2;
        s3 = t3;
    }
    rk += 4;
    // The last round has no MixColumns: SubBytes and ShiftRows only.
    storeWord(out,
              aes::column(S[byte(s0, 0)], S[byte(s1, 1)], S[byte(s2, 2)], S[byte(s3, 3)]) ^ rk[0]);
    storeWord(out + 4,
              aes::column(S[byte(s1, 0)], S[byte(s2, 1)], S[byte(s3, 2)], S[byte(s0, 3)]) ^ rk[1]);
    storeWord(out + 8,
              aes::column(S[byte(s2, 0)], S[byte(s3, 1)], S[byte(s0, 2)], S[byte(s1, 3)]) ^ rk[2]);
    storeWord(out + 12,
              aes::column(S[byte(s3, 0)], S[byte(s0, 1)], S[byte(s1, 2)], S[byte(s2, 3)]) ^ rk[3]);
}

// The equivalent inverse cipher: the same round structure as encryption, with InvShiftRows
// taking the bytes from the other side and round keys that already went through InvMixColumns.
void decryptBlock(const std::uint32_t *dk, unsigned rounds, const std::uint8_t *in,
                  std::uint8_t *out)
{
    std::uint32_t s0 = loadWord(in) ^ dk[0];
    std::uint32_t s1 = loadWord(in + 4) ^ dk[1];
    std::uint32_t s2 = loadWord(in + 8) ^ dk[2];
    std::uint32_t s3 = loadWord(in + 12) ^ dk[3];
    for (unsigned round = 1; round < rounds; ++round) {
        dk += 4;
        // Here row r of column c comes from old column (c - r) modulo 4, so row 1 of column 0 is
        // taken from s3.
        const std::uint32_t t0 =
            D0[byte(s0, 0)] ^ D1[byte(s3, 1)] ^ D2[byte(s2, 2)] ^ D3[byte(s1, 3)] ^ dk[0];
        const std::uint32_t t1 =
            D0[byte(s1, 0)] ^ D1[byte(s0, 1)] ^ D2[byte(s3, 2)] ^ D3[byte(s2, 3)] ^ dk[1];
        const std::uint32_t t2 =
            D0[byte(s2, 0)] ^ D1[byte(s1, 1)] ^ D2[byte(s0, 2)] ^ D3[byte(s3, 3)] ^ dk[2];
        const std::uint32_t t3 =
            D0[byte(s3, 0)] ^ D1[byte(s2, 1)] ^ D2[byte(s1, 2)] ^ D3[byte(s0, 3)] ^ dk[3];
        s0 = t0;
        s1 = t1;
        s2 = t2;
        s3 = t3;
    }
    dk += 4;
    storeWord(out, aes::column(InvS[byte(s0, 0)], InvS[byte(s3, 1)], InvS[byte(s2, 2)],
                               InvS[byte(s1, 3)]) ^
                       dk[0]);
    storeWord(out + 4, aes::column(InvS[byte(s1, 0)], InvS[byte(s0, 1)], InvS[byte(s3, 2)],
                                   InvS[byte(s2, 3)]) ^
                           dk[1]);
    storeWord(out + 8, aes::column(InvS[byte(s2, 0)], InvS[byte(s1, 1)], InvS[byte(s0, 2)],
                                   InvS[byte(s3, 3)]) ^
                           dk[2]);
    storeWord(out + 12, aes::column(InvS[byte(s3, 0)], InvS[byte(s2, 1)], InvS[byte(s1, 2)],
                                    InvS[byte(s0, 3)]) ^
                            dk[3]);
}

} // namespace

KAesCipher::~KAesCipher()
{
    // A plain memset just before the object's life ends could be dropped by the compiler as a dead
    // store.
    secureWipe(m_key, sizeof m_key);
}

// Clears the old key first, so a 16-byte key leaves no tail of an earlier 32-byte one. A null key
// or any other length leaves the cipher without a key, and cryptBlocks then fails.
void KAesCipher::setKey(const std::uint8_t *key, std::uint32_t length)
{
    std::memset(m_key, 0, sizeof m_key);
    m_keyLength = 0;
    if (key && (length == 16 || length == 32)) {
        std::memcpy(m_key, key, length);
        m_keyLength = length;
    }
}

// Fills both halves of the schedule; without a key the schedule is left as it was.
void KAesCipher::expandKey(KeySchedule &schedule) const
{
    if (m_keyLength != 16 && m_keyLength != 32)
        return;
    expandEncryptionKeys(schedule);
    deriveDecryptionKeys(schedule);
}

void KAesCipher::expandEncryptionKeys(KeySchedule &schedule) const
{
    const unsigned keyWords = m_keyLength / 4;
    // Four words for each of keyWords + 7 round keys: 44 words (10 rounds) for a 16-byte key, 60
    // words (14 rounds) for a 32-byte key.
    const unsigned words = 4 * (keyWords + 7);
    schedule[0] = BlockSize;
    schedule[1] = words;

    std::uint32_t *w = schedule.data() + 2;
    for (unsigned i = 0; i < keyWords; ++i)
        w[i] = loadWord(m_key + 4 * i);
    // Four words at a time: the first of every keyWords takes RotWord, SubWord and the round
    // constant; with a 32-byte key the fifth takes SubWord as well.
    const std::uint8_t *roundConstant = aes::tables.roundConstants.data();
    const std::uint32_t *const end = w + words;
    std::uint32_t *next = w + keyWords;
    const int back = -int(keyWords);
    // The exit sits in the middle because a 32-byte key ends on the first kind of group: the 52
    // words after the key are 7 such groups with 6 of the second kind between them. A 16-byte key
    // takes 10 groups of the first kind, which uses up the ten round constants exactly.
    for (;;) {
        const std::uint32_t last = next[-1];
        next[0] =
            next[back] ^ subWord(last << 8 | last >> 24) ^ std::uint32_t(*roundConstant++) << 24;
        next[1] = next[back + 1] ^ next[0];
        next[2] = next[back + 2] ^ next[1];
        next[3] = next[back + 3] ^ next[2];
        next += 4;
        if (next == end)
            break;
        if (keyWords == 8) {
            next[0] = next[-8] ^ subWord(next[-1]);
            next[1] = next[-7] ^ next[0];
            next[2] = next[-6] ^ next[1];
            next[3] = next[-5] ^ next[2];
            next += 4;
        }
    }
}

// Needs the encryption keys and the word count in place, so it must run after
// expandEncryptionKeys. Its own keys start right behind the encryption words.
void KAesCipher::deriveDecryptionKeys(KeySchedule &schedule) const
{
    // The round keys from the last round to the first, the inner ones through InvMixColumns.
    const unsigned words = schedule[1];
    const unsigned rounds = words / 4 - 1;
    const std::uint32_t *w = schedule.data() + 2;
    std::uint32_t *d = schedule.data() + 2 + words;
    for (unsigned round = 0; round <= rounds; ++round) {
        const std::uint32_t *source = w + 4 * (rounds - round);
        // The first and last round keys are added outside the rounds that contain InvMixColumns,
        // so they are copied unchanged.
        const bool outer = round == 0 || round == rounds;
        for (unsigned c = 0; c < 4; ++c)
            d[4 * round + c] = outer ? source[c] : invMixColumn(source[c]);
    }
}

// Any direction other than Encrypt decrypts. Bytes after the last whole block are neither read nor
// written, yet the call succeeds: with length 20 only the first 16 are processed. Input and output
// may be the same buffer. A missing key fails even when there is no block to process.
bool KAesCipher::cryptBlocks(int direction, const std::uint8_t *input, std::uint8_t *output,
                             std::size_t length) const
{
    if (m_keyLength != 16 && m_keyLength != 32)
        return false;
    const std::size_t blocks = length / BlockSize;
    if (blocks == 0)
        return true;

    // Only decryption needs the decryption keys.
    KeySchedule schedule;
    expandEncryptionKeys(schedule);
    if (direction != Encrypt)
        deriveDecryptionKeys(schedule);
    const unsigned words = schedule[1];
    const unsigned rounds = words / 4 - 1;
    const std::uint32_t *encryptionKeys = schedule.data() + 2;
    const std::uint32_t *decryptionKeys = encryptionKeys + words;
    for (std::size_t b = 0; b < blocks; ++b) {
        const std::uint8_t *in = input + b * BlockSize;
        std::uint8_t *out = output + b * BlockSize;
        if (direction == Encrypt)
            encryptBlock(encryptionKeys, rounds, in, out);
        else
            decryptBlock(decryptionKeys, rounds, in, out);
    }
    // The schedule begins with the key itself: it goes as the key does.
    secureWipe(schedule.data(), sizeof schedule);
    return true;
}

// Returns the padded size, and with no output only that size, which needs no key. The output must
// have room for the padded size, not just length bytes.
std::size_t KAesCipher::encryptPadded(const std::uint8_t *input, std::uint8_t *output,
                                      std::size_t length) const
{
    if (!input || length == 0)
        return 0;
    // There is at least one pad byte, and a whole block of them when length is already a multiple
    // of 16: 20 becomes 32 with 12 bytes of value 12, and 16 becomes 32 with 16 bytes of value 16.
    const std::size_t padded = length - length % BlockSize + BlockSize;
    if (!output)
        return padded;
    // Without a key nothing is written, so the plain bytes never reach the output.
    if (m_keyLength == 0)
        return 0;
    // The output doubles as the work buffer: plain bytes, then the pad value repeated.
    std::memmove(output, input, length);
    // Must follow the move: if the buffers overlap, padding first could overwrite input not yet
    // copied.
    std::memset(output + length, int(padded - length), padded - length);
    if (!cryptBlocks(Encrypt, output, output, padded))
        return 0;
    return padded;
}
