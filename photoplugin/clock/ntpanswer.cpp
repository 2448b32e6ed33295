/*
 * Sorts a received datagram into usable, kiss-o'-death or refused by running a fixed sequence of
 * tests on its header bytes. The first test that fails decides the result and supplies its reason.
 * The length test comes first because the later ones read at fixed offsets, up to the last header
 * byte. Nothing is stored between calls; the caller passes in the timestamp it sent.
 */
#include "clock/ntpanswer.h"

#include <cstring>

namespace {

constexpr std::size_t kOriginateOffset = 24;
constexpr std::size_t kTransmitOffset = 40;
constexpr std::size_t kTimestampSize = 8;

NtpAnswerCheck refused(std::string why)
{
    return {NtpAnswerCheck::Refused, std::move(why)};
}

// The reference identifier as text: printable ASCII as it is, other bytes as \xHH, as the
// field comes from the network.
std::string kissCode(const unsigned char *code)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < 4; ++i) {
        const unsigned char c = code[i];
        // The backslash is escaped too, as \x5c, so a backslash in the result always starts an
        // escape.
        if (c >= 0x20 && c < 0x7f && c != '\\') {
            text += char(c);
        } else {
            text += "\\x";
            text += digits[c >> 4];
            text += digits[c & 15];
        }
    }
    return text;
}

} // namespace

NtpAnswerCheck checkNtpAnswer(const unsigned char *datagram, std::size_t size,
                              const unsigned char *sentTransmit)
{
    if (size < kNtpHeaderSize)
        return refused("it has " + std::to_string(size) + " bytes, fewer than the " +
                       std::to_string(kNtpHeaderSize) + " of the header");
    // The first byte packs three fields: 0x24 gives leap 0, version 4 and mode 4.
    const unsigned leap = datagram[0] >> 6;
    const unsigned version = datagram[0] >> 3 & 7;
    const unsigned mode = datagram[0] & 7;
    const unsigned stratum = datagram[1];
    if (mode != 4 && mode != 5)
        return refused("mode " + std::to_string(mode) + ", not 4 (server) or 5 (broadcast)");
    if (version < 1 || version > 4)
        return refused("version " + std::to_string(version) + ", not 1 to 4");
    if (!sentTransmit)
        return refused("no request has been sent");
    if (std::memcmp(datagram + kOriginateOffset, sentTransmit, kTimestampSize) != 0)
        return refused("its originate timestamp is not the transmit timestamp of the request");
    // Placed after the echo test, so a stop request that does not match our request is refused,
    // and before the leap and transmit tests, which a kiss need not pass.
    if (stratum == 0)
        return {NtpAnswerCheck::KissOfDeath, kissCode(datagram + 12)};
    if (stratum > 15)
        return refused("stratum " + std::to_string(stratum) + ", not 1 to 15");
    if (leap == 3)
        return refused("leap indicator 3 (the server's clock is not synchronised)");
    static const unsigned char zero[kTimestampSize] = {};
    if (std::memcmp(datagram + kTransmitOffset, zero, kTimestampSize) == 0)
        return refused("its transmit timestamp is zero");
    return {NtpAnswerCheck::Usable, {}};
}
