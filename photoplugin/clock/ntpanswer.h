#pragma once

#include <cstddef>
#include <string>

// What an NTP client makes of one datagram from its server (the checks of RFC 4330 section 5
// and RFC 5905): plain code on the datagram's bytes, for the query object to act on.

// The size of the NTP header, and of the request.
inline constexpr std::size_t kNtpHeaderSize = 48;

struct NtpAnswerCheck
{
    enum Kind
    {
        Usable,      // a server's answer to our request: its time may be taken
        KissOfDeath, // a server's answer to our request that asks the client to stop (stratum 0)
        Refused      // anything else: not an answer to our request
    };

    Kind kind = Refused;
    // For KissOfDeath, the kiss code (the reference identifier, e.g. "RATE"); for Refused, why,
    // as a phrase that follows "the answer was refused: ". Printable ASCII only.
    std::string text;
};

// Checks a datagram of size bytes against the 8-byte transmit timestamp of the request last
// sent (null when no request has been sent). A usable answer is at least the 48-byte header,
// in mode 4 (server) or 5 (broadcast), of version 1 to 4, echoes sentTransmit as its originate
// timestamp, has a stratum of 1 to 15, a leap indicator other than 3 (not synchronised) and a
// non-zero transmit timestamp. A kiss-o'-death passes the first four checks with stratum 0.
NtpAnswerCheck checkNtpAnswer(const unsigned char *datagram, std::size_t size,
                              const unsigned char *sentTransmit);
