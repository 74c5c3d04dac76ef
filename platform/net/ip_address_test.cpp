/*
 * Tests the conversion between address text and the stored IPv4 address and port. A table of
 * strings drives the parser through accepted and refused forms, and separate tests cover writing
 * the text and passing null pointers.
 */
#include "platform/net/networking_sockets.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

struct ParseCase {
    const char* text;
    bool accepted;
    uint32_t ip;
    uint16_t port;
};

// GoogleTest finds this by argument-dependent lookup and prints the text of a failing row instead
// of its raw bytes.
void PrintTo(const ParseCase& c, std::ostream* out) { *out << '"' << c.text << '"'; }

class AddressParsing : public testing::TestWithParam<ParseCase> {};

TEST_P(AddressParsing, ReadsOnlyNumericIPv4) {
    const ParseCase& c = GetParam();
    SteamNetworkingIPAddr address;
    EXPECT_EQ(SteamNetworkingIPAddr_ParseString(&address, c.text), c.accepted) << c.text;
    // A refused row has no address to compare; its ip and port are only fillers.
    if (!c.accepted) return;
    EXPECT_TRUE(address.IsIPv4());
    EXPECT_EQ(address.GetIPv4(), c.ip);
    EXPECT_EQ(address.m_port, c.port);
}

// The accepted rows include both ends of the range and a missing port, which reads as 0. The
// refused rows probe single rules: a port one above 65535, an empty or signed port, an octet of
// 256, too few or too many parts, a leading zero, and stray spaces.
INSTANTIATE_TEST_SUITE_P(
    Table, AddressParsing,
    testing::Values(ParseCase{"127.0.0.1:7777", true, 0x7f000001, 7777},
                    ParseCase{"10.20.30.40", true, 0x0a141e28, 0},
                    ParseCase{"255.255.255.255:65535", true, 0xffffffff, 65535},
                    ParseCase{"0.0.0.0:0", true, 0, 0},
                    ParseCase{"localhost:7777", false, 0, 0},
                    ParseCase{"play.example.org:7777", false, 0, 0},
                    ParseCase{"[::1]:7777", false, 0, 0},
                    ParseCase{"127.0.0.1:65536", false, 0, 0},
                    ParseCase{"127.0.0.1:", false, 0, 0},
                    ParseCase{"127.0.0.1:-1", false, 0, 0},
                    ParseCase{"127.0.0.1:77a", false, 0, 0},
                    ParseCase{"256.0.0.1:1", false, 0, 0},
                    ParseCase{"1.2.3:1", false, 0, 0},
                    ParseCase{"1.2.3.4.5:1", false, 0, 0},
                    ParseCase{"01.2.3.4:1", false, 0, 0},
                    ParseCase{" 1.2.3.4:1", false, 0, 0},
                    ParseCase{"1.2.3.4 :1", false, 0, 0},
                    ParseCase{"", false, 0, 0}));

TEST(AddressText, WritesWithAndWithoutPort) {
    SteamNetworkingIPAddr address;
    address.SetIPv4(0xc0a80102, 27015);
    char text[48];
    SteamNetworkingIPAddr_ToString(&address, text, sizeof text, true);
    EXPECT_STREQ(text, "192.168.1.2:27015");
    SteamNetworkingIPAddr_ToString(&address, text, sizeof text, false);
    EXPECT_STREQ(text, "192.168.1.2");
}

TEST(AddressText, NullArgumentsAreRefused) {
    SteamNetworkingIPAddr address;
    EXPECT_FALSE(SteamNetworkingIPAddr_ParseString(nullptr, "1.2.3.4:5"));
    EXPECT_FALSE(SteamNetworkingIPAddr_ParseString(&address, nullptr));
}

}  // namespace
