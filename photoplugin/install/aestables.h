#pragma once

// The tables of table-driven AES, computed at compile time from the definitions: the S-box
// (multiplicative inverse in GF(2^8) followed by the affine map), its inverse, the round
// constants, and the round tables that combine SubBytes with MixColumns and InvSubBytes with
// InvMixColumns, each in the four byte rotations. Words are big-endian: the byte of row 0 is the
// most significant.

#include <array>
#include <cstdint>

namespace aes {

// Multiplies by x in GF(2^8) modulo x^8 + x^4 + x^3 + x + 1.
constexpr std::uint8_t xtime(std::uint8_t b)
{
    return std::uint8_t((b << 1) ^ ((b & 0x80) ? 0x1b : 0));
}

// Multiplies two elements of GF(2^8).
constexpr std::uint8_t multiply(std::uint8_t a, std::uint8_t b)
{
    std::uint8_t product = 0;
    while (b) {
        if (b & 1)
            product ^= a;
        a = xtime(a);
        b >>= 1;
    }
    return product;
}

constexpr std::uint32_t rotateRight(std::uint32_t word, unsigned bits)
{
    return bits == 0 ? word : (word >> bits) | (word << (32 - bits));
}

constexpr std::uint32_t column(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3)
{
    return std::uint32_t(b0) << 24 | std::uint32_t(b1) << 16 | std::uint32_t(b2) << 8 | b3;
}

struct Tables
{
    std::array<std::uint8_t, 256> sbox;
    std::array<std::uint8_t, 256> inverseSbox;
    std::array<std::uint8_t, 10> roundConstants;
    // encrypt[k][x]: MixColumns of the column (S(x), 0, 0, 0), rotated right by 8k bits.
    std::array<std::array<std::uint32_t, 256>, 4> encrypt;
    // decrypt[k][x]: InvMixColumns of the column (InvS(x), 0, 0, 0), rotated right by 8k bits.
    std::array<std::array<std::uint32_t, 256>, 4> decrypt;
};

constexpr Tables makeTables()
{
    Tables t{};

    // Powers and logarithms of the generator 3, for the multiplicative inverse.
    std::array<std::uint8_t, 256> power{};
    std::array<std::uint8_t, 256> logarithm{};
    std::uint8_t x = 1;
    for (std::size_t i = 0; i < 255; ++i) {
        power[i] = x;
        logarithm[x] = std::uint8_t(i);
        x = multiply(x, 3);
    }

    for (std::size_t a = 0; a < 256; ++a) {
        const std::uint8_t inverse = a == 0 ? 0 : power[(255u - logarithm[a]) % 255u];
        std::uint8_t s = inverse;
        for (int shift = 1; shift <= 4; ++shift)
            s ^= std::uint8_t(inverse << shift | inverse >> (8 - shift));
        s ^= 0x63;
        t.sbox[a] = s;
        t.inverseSbox[s] = std::uint8_t(a);
    }

    std::uint8_t constant = 1;
    for (auto &roundConstant : t.roundConstants) {
        roundConstant = constant;
        constant = xtime(constant);
    }

    for (std::size_t a = 0; a < 256; ++a) {
        const std::uint8_t s = t.sbox[a];
        const std::uint8_t i = t.inverseSbox[a];
        const std::uint32_t e = column(multiply(s, 2), s, s, multiply(s, 3));
        const std::uint32_t d =
            column(multiply(i, 14), multiply(i, 9), multiply(i, 13), multiply(i, 11));
        for (unsigned k = 0; k < 4; ++k) {
            t.encrypt[k][a] = rotateRight(e, 8 * k);
            t.decrypt[k][a] = rotateRight(d, 8 * k);
        }
    }
    return t;
}

inline constexpr Tables tables = makeTables();

} // namespace aes
