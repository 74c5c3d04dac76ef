/*
 * Checks the reading of ping's output and the host filter on fixed texts, then runs ping_host as a
 * whole on a temporary machine. The last test ties the two together: a text that the filter
 * refuses must give no result and must not reach the program.
 */
#include "launcher/game/host_ping.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/win/temporary_machine.h"

namespace status {
namespace {

TEST(HostPingTest, TheReplyTimeIsReadFromTheSystemsWordings) {
    struct Case {
        const char* what;
        std::string output;
        std::optional<std::uint64_t> ms;
    };
    // The Linux text must not match: "=1 ttl" has no unit, and in "=0.045 ms" a digit follows the
    // dot where white space is needed. The statistics lines fail because a space follows their
    // "=".
    const Case cases[] = {
        {"English, under 1 ms", "\r\nPinging 127.0.0.1 with 32 bytes of data:\r\n"
                                "Reply from 127.0.0.1: bytes=32 time<1ms TTL=128\r\n\r\n"
                                "Ping statistics for 127.0.0.1:\r\n    Minimum = 0ms, Maximum = 0ms, Average = 0ms\r\n",
         1},
        {"English", "Reply from 10.0.0.2: bytes=32 time=23ms TTL=55\r\n", 23},
        {"Russian", "Ответ от 10.0.0.2: число байт=32 время=12мс TTL=117\r\n", 12},
        {"lower case ttl", "Reply from 10.0.0.2: bytes=32 time=5ms ttl=64\r\n", 5},
        {"Linux", "PING 127.0.0.1 (127.0.0.1) 56(84) bytes of data.\n"
                  "64 bytes from 127.0.0.1: icmp_seq=1 ttl=64 time=0.045 ms\n\n"
                  "rtt min/avg/max/mdev = 0.045/0.045/0.045/0.000 ms\n",
         std::nullopt},
        {"timed out", "Request timed out.\r\n\r\nPing statistics for 10.0.0.2:\r\n", std::nullopt},
        {"Russian timed out", "Превышен интервал ожидания для запроса.\r\n", std::nullopt},
        {"beyond 64 bits", "Reply from 10.0.0.2: bytes=32 time=99999999999999999999ms TTL=55\r\n", std::nullopt},
        {"empty", "", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ping_output_ms(c.output), c.ms) << c.what;
    }
}

TEST(HostPingTest, OnlyHostNamesAndIpLiteralsAreHosts) {
    // Covers a one-letter label, a single label without dots, and IPv6 forms, which pass by their
    // colon and not as labels.
    for (const char* host : {"127.0.0.1", "localhost", "game.vantorel.invalid", "my-host.example", "::1",
                             "2001:db8::7", "a"}) {
        EXPECT_TRUE(is_host_text(host)) << host;
    }
    // Texts that ping would take for options, empty labels, hyphens at a label's edge, and
    // characters outside the allowed set.
    for (const char* host : {"", "-t", "-n", "--help", "host name", "a..b", ".", "host.", "-host.example",
                             "host-.example", "a;rm", "a\\b", "a/b", "x\ny", "\"q\""}) {
        EXPECT_FALSE(is_host_text(host)) << host;
    }
}

TEST(HostPingTest, TheSystemsPingAnswersForLoopbackOnly) {
    // Must be alive before the first ping_host, since its root folder holds the log checked at the
    // end.
    Win::TemporaryMachine machine;
    EXPECT_EQ(ping_host("127.0.0.1"), 1u);
    EXPECT_EQ(ping_host("localhost"), 1u);
    // This address belongs to a block reserved for documentation, so no real host should answer
    // there.
    EXPECT_EQ(ping_host("192.0.2.1"), std::nullopt);
    EXPECT_EQ(ping_host("-t"), std::nullopt);
    // No form was refused: "-t" never reached the command line.
    EXPECT_FALSE(std::filesystem::exists(machine.Root() / "stand-in-programs.log"));
}

}  // namespace
}  // namespace status
