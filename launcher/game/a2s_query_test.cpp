/*
 * Tests the A2S status query in two layers: the request bytes, the string reader and the reply
 * parser work on fixed datagrams, then query_a2s runs whole against a local A2sResponder. The
 * responder's handler gets the index of the request and returns the datagrams to send, and
 * requests() tells afterwards what the query sent. Tests about elapsed time create a DrivenClock
 * first and advance it inside the handler.
 */
#include "launcher/game/a2s_query.h"

#include <gtest/gtest.h>

#include "launcher/testing/a2s_responder.h"
#include "launcher/testing/driven_clock.h"

namespace status {
namespace {

using testing_support::A2sResponder;
using testing_support::DrivenClock;
using Answers = std::vector<A2sResponder::Answer>;

const std::string kInfo = A2sResponder::info_reply("Vantorel RP", "Night City", "cyber", "Cyberpunk RP", 12, 64);

TEST(A2sQueryTest, TheRequestIsThePublishedQuery) {
    std::string request = a2s_info_request();
    // The length is given because the closing NUL belongs to the request: 4 prefix bytes, 20 of
    // text and the NUL make 25, and without the count the string would stop at 24.
    EXPECT_EQ(request, std::string("\xFF\xFF\xFF\xFFTSource Engine Query\0", 25));
    EXPECT_EQ(a2s_info_request("\x01\x02\x03\x04"), request + "\x01\x02\x03\x04");
}

TEST(A2sQueryTest, TextsEndAtTheirNulOrAtTheEndOfTheDatagram) {
    struct Case {
        std::string datagram;
        std::size_t cursor;
        std::string text;
        std::size_t after;
    };
    // The cursor counts bytes of the datagram, not of the text: in the last case it moves by 3
    // while the replacement character makes the text 5 bytes long. A start beyond the end, 7 in a
    // datagram of 2, comes back as 2.
    const Case cases[] = {
        {std::string("ab\0cd\0", 6), 0, "ab", 3},
        {std::string("ab\0cd\0", 6), 3, "cd", 6},
        {std::string("ab\0cd", 5), 3, "cd", 5},  // no NUL: the rest, and the cursor at the end
        {std::string("\0", 1), 0, "", 1},
        {"ab", 2, "", 2},
        {"ab", 7, "", 2},
        {"\xC3\x28" "x", 0, "\xEF\xBF\xBD(x", 3},  // ill-formed UTF-8 replaced
    };
    for (const Case& c : cases) {
        std::size_t cursor = c.cursor;
        EXPECT_EQ(read_a2s_string(c.datagram, cursor), c.text) << c.datagram;
        EXPECT_EQ(cursor, c.after) << c.datagram;
    }
}

TEST(A2sQueryTest, RepliesGiveTheirFieldsOrThePingAlone) {
    const util::Json full = {{"online", true},  {"ping", 7},      {"name", "Vantorel RP"},
                             {"map", "Night City"}, {"game", "Cyberpunk RP"}, {"players", 12},
                             {"maxPlayers", 64}, {"source", "a2s"}};
    const util::Json ping_only = {{"online", true}, {"ping", 7}};
    // The reply ends with the player count and the limit, one byte each, after a two-byte id, so
    // dropping 4 bytes ends it right after the description. Numbers that were cut off read as
    // null, not 0.
    std::string after_description = kInfo.substr(0, kInfo.size() - 4);
    util::Json cut = full;
    cut["players"] = nullptr;
    cut["maxPlayers"] = nullptr;
    util::Json no_limit = full;
    no_limit["maxPlayers"] = nullptr;
    // The 23 bytes are 6 before the name, 12 for the name and its NUL, and 5 of the map; the game
    // text then starts at the end and is empty.
    util::Json cut_in_map = {{"online", true}, {"ping", 7},        {"name", "Vantorel RP"}, {"map", "Night"},
                             {"game", ""},     {"players", nullptr}, {"maxPlayers", nullptr}, {"source", "a2s"}};
    struct Case {
        const char* what;
        std::string datagram;
        util::Json status;
    };
    const Case cases[] = {
        {"information", kInfo, full},
        {"cut after the description", after_description, cut},
        {"cut before the limit", kInfo.substr(0, kInfo.size() - 1), no_limit},
        {"cut inside the map", kInfo.substr(0, 23), cut_in_map},
        {"under 5 bytes", "\xFF\xFF\xFF\xFF", ping_only},
        {"another prefix", "\xFF\xFF\xFF\xFEI" + kInfo.substr(5), ping_only},
        {"another type", "\xFF\xFF\xFF\xFFmxyz", ping_only},
        {"split reply", "\xFE\xFF\xFF\xFF" + kInfo, ping_only},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(a2s_reply_status(c.datagram, 7), c.status) << c.what;
    }
}

TEST(A2sQueryTest, AnInformationAnswerIsTheStatus) {
    A2sResponder server([](int, const std::string&) { return Answers{{kInfo}}; });
    util::Json status = query_a2s("127.0.0.1", server.port());
    EXPECT_EQ(status["online"], true);
    EXPECT_EQ(status["name"], "Vantorel RP");
    EXPECT_EQ(status["players"], 12);
    EXPECT_EQ(status["source"], "a2s");
    // Real time passes here, so only the type of the ping can be fixed.
    EXPECT_TRUE(status["ping"].is_number_unsigned());
    EXPECT_EQ(server.requests(), std::vector<std::string>{a2s_info_request()});
}

TEST(A2sQueryTest, AChallengeIsAnsweredAndThePingCountsFromTheSecondSend) {
    DrivenClock clock;
    A2sResponder server([](int index, const std::string&) {
        // A ping counted from the first send would be 1030.
        DrivenClock::advance_ms(index == 0 ? 1000 : 30);
        return index == 0 ? Answers{{A2sResponder::challenge_reply("\x0A\x0B\x0C\x0D")}} : Answers{{kInfo}};
    });
    util::Json status = query_a2s("localhost", server.port());
    EXPECT_EQ(status["source"], "a2s");
    EXPECT_EQ(status["ping"], 30);
    std::vector<std::string> requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1], a2s_info_request("\x0A\x0B\x0C\x0D"));
}

TEST(A2sQueryTest, ChallengesUntilTheDeadlineLeaveTheServerOffline) {
    DrivenClock clock;
    A2sResponder server([](int index, const std::string&) {
        DrivenClock::advance_ms(1000);
        // The first byte numbers the challenge, so the last request shows which one it carries:
        // the third request answers the second challenge.
        return Answers{{A2sResponder::challenge_reply(std::string(1, char('0' + index)) + "xyz")}};
    });
    EXPECT_EQ(query_a2s("127.0.0.1", server.port()), util::Json({{"online", false}}));
    std::vector<std::string> requests = server.requests();
    ASSERT_EQ(requests.size(), 3u);  // at 0 s, 1 s and 2 s; the third challenge comes at 3 s
    EXPECT_EQ(requests[2], a2s_info_request("1xyz"));  // always appended to the first request
}

TEST(A2sQueryTest, DatagramsFromAnotherPortAreIgnored) {
    // The stranger's datagram comes first, so a query that took the first arrival would report 99
    // players.
    std::string stranger = A2sResponder::info_reply("Impostor", "x", "x", "x", 99, 99);
    A2sResponder server([&](int, const std::string&) { return Answers{{stranger, true}, {kInfo}}; });
    util::Json status = query_a2s("127.0.0.1", server.port());
    EXPECT_EQ(status["name"], "Vantorel RP");
    EXPECT_EQ(status["players"], 12);
}

TEST(A2sQueryTest, AClosedPortOrAnUnknownHostIsOffline) {
    // The inner block destroys the responder before the query, which leaves a port number with no
    // responder behind it.
    std::uint16_t closed;
    {
        A2sResponder gone([](int, const std::string&) { return Answers{}; });
        closed = gone.port();
    }
    const util::Json offline = {{"online", false}};
    EXPECT_EQ(query_a2s("127.0.0.1", closed), offline);
    // Names under .invalid are reserved and never resolve.
    EXPECT_EQ(query_a2s("game.vantorel.invalid", 27015), offline);
    EXPECT_EQ(query_a2s("", 27015), offline);
}

}  // namespace
}  // namespace status
