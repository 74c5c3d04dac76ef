/*
 * Checks ParseSettings from outside, through whole command lines. The tests cover values that
 * arrive in their fields, the voice options with their defaults, and lines that must be refused
 * with a reason.
 */
#include "tools/gameserver/settings.h"

#include <gtest/gtest.h>

#include <vector>

namespace GameServer {
namespace {

// Puts a program name in front, because ParseSettings starts reading at argument 1. The cases
// below can then list only the options.
std::optional<Settings> Parse(std::vector<const char*> args, std::string& error) {
    args.insert(args.begin(), "gameserver");
    return ParseSettings(static_cast<int>(args.size()), args.data(), error);
}

// One long line in mixed order shows that options do not disturb each other. The fractions used,
// such as 0.75 and 5.5, are exact in binary, so comparing for equality is sound.
TEST(GameServerSettings, ReadsEveryOption) {
    std::string error;
    auto s = Parse({"--port", "7777", "--auth-result", "3", "--silent", "--kick", "bye now", "--close-after", "1.5",
                    "--freeze-after", "2", "--remotes", "12", "--script", "s.jsonl", "--log", "l.jsonl",
                    "--server-version", "8", "--remote-loss", "5.5", "--remote-jitter", "30", "--seed", "7",
                    "--remote-cars", "2", "--login-delay", "0.75", "--character", "1|Vi|Test|m|||0"},
                   error);
    ASSERT_TRUE(s) << error;
    EXPECT_EQ(s->loginDelay, 0.75);
    EXPECT_EQ(s->character, "1|Vi|Test|m|||0");
    EXPECT_EQ(s->port, 7777);
    EXPECT_EQ(s->authResult, 3u);
    EXPECT_TRUE(s->silent);
    EXPECT_EQ(s->kick, "bye now");
    EXPECT_EQ(s->closeAfter, 1.5);
    EXPECT_EQ(s->freezeAfter, 2.0);
    EXPECT_EQ(s->remotes, 12u);
    EXPECT_EQ(s->scriptPath, "s.jsonl");
    EXPECT_EQ(s->logPath, "l.jsonl");
    EXPECT_EQ(s->serverVersion, 8u);
    EXPECT_EQ(s->remoteLoss, 5.5);
    EXPECT_EQ(s->remoteJitterMs, 30u);
    EXPECT_EQ(s->seed, 7u);
    EXPECT_EQ(s->remoteCars, 2u);
}

TEST(GameServerSettings, VoiceRelayAndThePeersPlace) {
    std::string error;
    // Port 0 satisfies the required option, which leaves everything else at its default.
    auto defaults = Parse({"--port", "0"}, error);
    ASSERT_TRUE(defaults) << error;
    EXPECT_FALSE(defaults->voiceRelay);
    EXPECT_EQ(defaults->peerAt, (std::array<float, 3>{110, 200, 10}));
    // Covers a whole, a fractional and a negative coordinate in one place.
    auto s = Parse({"--port", "0", "--voice-relay", "--peer-at", "100,190.5,-3"}, error);
    ASSERT_TRUE(s) << error;
    EXPECT_TRUE(s->voiceRelay);
    EXPECT_EQ(s->peerAt, (std::array<float, 3>{100, 190.5f, -3}));
}

TEST(GameServerSettings, RefusesBadCommandLines) {
    // Number limits are tried just past their edge, such as 65536, 256, 101 and 10001. Apart from
    // the first two and the unknown option, each line has a valid port, so only the value under
    // test can cause the refusal.
    std::vector<std::vector<const char*>> cases = {
        {},
        {"--port"},
        {"--port", "65536"},
        {"--port", "12x"},
        {"--port", "1", "--auth-result", "256"},
        {"--port", "1", "--close-after", "-1"},
        {"--port", "1", "--freeze-after", "nan"},
        {"--port", "1", "--what", "2"},
        {"--port", "1", "--peer-at", "1,2"},
        {"--port", "1", "--peer-at", "1,2,3,4"},
        {"--port", "1", "--peer-at", "1,,3"},
        {"--port", "1", "--peer-at", "1,2,nan"},
        {"--port", "1", "--remote-loss", "101"},
        {"--port", "1", "--remote-loss", "-1"},
        {"--port", "1", "--remote-loss", "nan"},
        {"--port", "1", "--remote-jitter", "10001"},
        {"--port", "1", "--seed", "x"},
        {"--port", "1", "--remote-cars", "101"},
        {"--port", "1", "--login-delay", "-0.5"},
        {"--port", "1", "--login-delay", "inf"},
        {"--port", "1", "--login-delay", "2s"},
        {"--port", "1", "--character", "1|Vi|Test|m||"},
    };
    for (const auto& args : cases) {
        // Fresh for each case, so a reason left by an earlier one cannot satisfy the check.
        std::string error;
        EXPECT_FALSE(Parse(args, error));
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
}  // namespace GameServer
