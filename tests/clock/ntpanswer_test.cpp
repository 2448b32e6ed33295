// The answer checks of an NTP client, on datagrams built here: a standard server answer to a
// request, then one field changed per row.
#include "clock/ntpanswer.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// The transmit timestamp of the request the rows answer: seconds and a zero fraction.
const Bytes sent = {0xE9, 0x1A, 0x2B, 0x3C, 0, 0, 0, 0};

// A 48-byte answer of a stratum-2 server: leap indicator 0, version 4, mode 4, the request's
// transmit timestamp as originate timestamp, a transmit timestamp of its own.
Bytes serverAnswer()
{
    Bytes bytes(48, 0);
    // In binary 0x24 is 00 100 100: two bits of leap indicator, three of version, three of mode.
    bytes[0] = 0x24;
    bytes[1] = 2;
    bytes[12] = 'G', bytes[13] = 'P', bytes[14] = 'S', bytes[15] = 0;
    // Bytes 24 to 31 hold the originate timestamp, which ties the answer to the request.
    std::copy(sent.begin(), sent.end(), bytes.begin() + 24);
    // Bytes 40 to 47 hold the transmit timestamp: the seconds are one more than the request's, and
    // 0x80 leading the fraction adds half a second.
    bytes[40] = 0xE9, bytes[41] = 0x1A, bytes[42] = 0x2B, bytes[43] = 0x3D, bytes[44] = 0x80;
    return bytes;
}

// One row: a change to the standard answer and the verdict expected for the changed datagram.
struct CheckCase
{
    const char *name;
    // Works on the datagram in place and may also resize it, which the length rows rely on.
    std::function<void(Bytes &)> change;
    NtpAnswerCheck::Kind kind;
    std::string text; // the refusal or the kiss code
};

// GoogleTest finds this by argument type and prints a row by its name instead of dumping its
// bytes.
void PrintTo(const CheckCase &row, std::ostream *out)
{
    *out << row.name;
}

class NtpAnswerCheckTest : public testing::TestWithParam<CheckCase>
{
};

TEST_P(NtpAnswerCheckTest, TakesOnlyAServersAnswerToTheRequest)
{
    // A fresh answer for each row, so a change never carries over into another.
    Bytes answer = serverAnswer();
    GetParam().change(answer);
    // The size is read after the change, so a shortened datagram is passed with its real length.
    const NtpAnswerCheck check = checkNtpAnswer(answer.data(), answer.size(), sent.data());
    EXPECT_EQ(check.kind, GetParam().kind);
    EXPECT_EQ(check.text, GetParam().text);
}

// Replaces the low three bits, so the mode must be 0 to 7: 0x24 with mode 5 becomes 0x25.
void setMode(Bytes &b, unsigned mode)
{
    b[0] = static_cast<unsigned char>((b[0] & 0xF8) | mode);
}
// Replaces bits 3 to 5; the shift binds tighter than the or. 0x24 with version 3 becomes 0x1C.
void setVersion(Bytes &b, unsigned version)
{
    b[0] = static_cast<unsigned char>((b[0] & 0xC7) | version << 3);
}
// Replaces the top two bits: 0x24 with leap indicator 3 becomes 0xE4.
void setLeap(Bytes &b, unsigned leap)
{
    b[0] = static_cast<unsigned char>((b[0] & 0x3F) | leap << 6);
}
// Stratum 0 marks a kiss-o'-death and turns bytes 12 to 15 into its code. The code must have at
// least four characters, since exactly four are read.
void kiss(Bytes &b, const char *code)
{
    b[1] = 0;
    for (int i = 0; i < 4; ++i)
        b[std::size_t(12 + i)] = static_cast<unsigned char>(code[i]);
}

// Shared by the rows whose originate timestamp differs from the request, a kiss-o'-death among
// them.
const std::string originateRefusal =
    "its originate timestamp is not the transmit timestamp of the request";

// The rows sit on both sides of each limit, such as strata 15 and 16 or versions 4 and 5. Clearing
// only the transmit seconds still leaves the fraction's 0x80, so that timestamp is not zero. In
// the code that is not text, the backslash is escaped along with the control bytes, so it cannot
// be confused with an escape.
INSTANTIATE_TEST_SUITE_P(
    Fields, NtpAnswerCheckTest,
    testing::Values(
        CheckCase{"ServerAnswer", [](Bytes &) {}, NtpAnswerCheck::Usable, ""},
        CheckCase{"Broadcast", [](Bytes &b) { setMode(b, 5); }, NtpAnswerCheck::Usable, ""},
        CheckCase{"Version1", [](Bytes &b) { setVersion(b, 1); }, NtpAnswerCheck::Usable, ""},
        CheckCase{"Version3", [](Bytes &b) { setVersion(b, 3); }, NtpAnswerCheck::Usable, ""},
        CheckCase{"Stratum1", [](Bytes &b) { b[1] = 1; }, NtpAnswerCheck::Usable, ""},
        CheckCase{"Stratum15", [](Bytes &b) { b[1] = 15; }, NtpAnswerCheck::Usable, ""},
        CheckCase{"LeapIndicator2", [](Bytes &b) { setLeap(b, 2); }, NtpAnswerCheck::Usable, ""},
        CheckCase{"TransmitFractionOnly",
                  [](Bytes &b) { std::fill(b.begin() + 40, b.begin() + 44, 0); },
                  NtpAnswerCheck::Usable, ""},
        CheckCase{"WithAnAuthenticator", [](Bytes &b) { b.resize(68, 0x33); },
                  NtpAnswerCheck::Usable, ""},
        CheckCase{"HeaderLessOneByte", [](Bytes &b) { b.resize(47); }, NtpAnswerCheck::Refused,
                  "it has 47 bytes, fewer than the 48 of the header"},
        CheckCase{"EightBytes", [](Bytes &b) { b.resize(8); }, NtpAnswerCheck::Refused,
                  "it has 8 bytes, fewer than the 48 of the header"},
        CheckCase{"ClientMode", [](Bytes &b) { setMode(b, 3); }, NtpAnswerCheck::Refused,
                  "mode 3, not 4 (server) or 5 (broadcast)"},
        CheckCase{"SymmetricActiveMode", [](Bytes &b) { setMode(b, 1); }, NtpAnswerCheck::Refused,
                  "mode 1, not 4 (server) or 5 (broadcast)"},
        CheckCase{"ControlMode", [](Bytes &b) { setMode(b, 6); }, NtpAnswerCheck::Refused,
                  "mode 6, not 4 (server) or 5 (broadcast)"},
        CheckCase{"Version0", [](Bytes &b) { setVersion(b, 0); }, NtpAnswerCheck::Refused,
                  "version 0, not 1 to 4"},
        CheckCase{"Version5", [](Bytes &b) { setVersion(b, 5); }, NtpAnswerCheck::Refused,
                  "version 5, not 1 to 4"},
        CheckCase{"OriginateLastByte", [](Bytes &b) { b[31] = 1; }, NtpAnswerCheck::Refused,
                  originateRefusal},
        CheckCase{"OriginateZero", [](Bytes &b) { std::fill(b.begin() + 24, b.begin() + 32, 0); },
                  NtpAnswerCheck::Refused, originateRefusal},
        CheckCase{"Stratum16", [](Bytes &b) { b[1] = 16; }, NtpAnswerCheck::Refused,
                  "stratum 16, not 1 to 15"},
        CheckCase{"Stratum255", [](Bytes &b) { b[1] = 255; }, NtpAnswerCheck::Refused,
                  "stratum 255, not 1 to 15"},
        CheckCase{"LeapIndicator3", [](Bytes &b) { setLeap(b, 3); }, NtpAnswerCheck::Refused,
                  "leap indicator 3 (the server's clock is not synchronised)"},
        CheckCase{"TransmitZero", [](Bytes &b) { std::fill(b.begin() + 40, b.begin() + 48, 0); },
                  NtpAnswerCheck::Refused, "its transmit timestamp is zero"},
        // A kiss-o'-death as servers send it: not synchronised, transmit timestamp zero or not.
        CheckCase{"KissOfDeathRate",
                  [](Bytes &b) {
                      // Leap indicator 3 and a zero transmit timestamp would each refuse an
                      // ordinary answer; the kiss-o'-death has to be recognised before those
                      // checks.
                      kiss(b, "RATE");
                      setLeap(b, 3);
                      std::fill(b.begin() + 40, b.begin() + 48, 0);
                  },
                  NtpAnswerCheck::KissOfDeath, "RATE"},
        CheckCase{"KissOfDeathDenyWithTransmit", [](Bytes &b) { kiss(b, "DENY"); },
                  NtpAnswerCheck::KissOfDeath, "DENY"},
        CheckCase{"KissCodeNotText", [](Bytes &b) { kiss(b, "\x1b]\\\x7f"); },
                  NtpAnswerCheck::KissOfDeath, "\\x1b]\\x5c\\x7f"},
        // A kiss-o'-death must answer the request too, or anyone could end the query.
        CheckCase{"KissOfDeathForged",
                  [](Bytes &b) {
                      kiss(b, "RATE");
                      // Flips the lowest bit of the originate seconds, 0x3C to 0x3D, which is
                      // enough to break the match with the request.
                      b[27] ^= 1;
                  },
                  NtpAnswerCheck::Refused, originateRefusal},
        CheckCase{"KissOfDeathInClientMode",
                  [](Bytes &b) {
                      kiss(b, "RATE");
                      // The mode is judged before the kiss code, so the refusal names the mode.
                      setMode(b, 3);
                  },
                  NtpAnswerCheck::Refused, "mode 3, not 4 (server) or 5 (broadcast)"}),
    [](const testing::TestParamInfo<CheckCase> &instance) {
        // GoogleTest needs unique names of letters, digits and underscores here, so a new row's
        // name must have no blanks.
        return std::string(instance.param.name);
    });

// A null request stands for none sent. The answer itself is the usable standard one, so the
// refusal can only come from the missing request.
TEST(NtpAnswerCheck, NothingIsAnAnswerBeforeARequestWasSent)
{
    const Bytes answer = serverAnswer();
    const NtpAnswerCheck check = checkNtpAnswer(answer.data(), answer.size(), nullptr);
    EXPECT_EQ(check.kind, NtpAnswerCheck::Refused);
    EXPECT_EQ(check.text, "no request has been sent");
}

} // namespace
