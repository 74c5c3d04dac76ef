#include "plugin/core/dispatch/character_text.h"

#include <gtest/gtest.h>

#include "plugin/core/session/session_test_fixture.h"

namespace {

namespace Text = Vantorel::CharacterText;

TEST(CharacterTextTest, ReadsEachPrefixInOrder) {
    struct Case {
        std::string line;
        Text::Line expected;
    };
    const Case cases[] = {
        {"CHAR|list|1", {std::nullopt, Text::ForScripts{}}},
        {"KICK|Banned", {"Banned", Text::ForScripts{}}},
        {"KICK|", {"", Text::ForScripts{}}},
        {"UI|chat|{\"a\":1}", {std::nullopt, Text::PageEvent{"chat", "{\"a\":1}"}}},
        {"UI|chat|a|b", {std::nullopt, Text::PageEvent{"chat", "a|b"}}},
        {"UI|hud", {std::nullopt, Text::PageEvent{"hud", "null"}}},
        {"UI|", {std::nullopt, Text::PageEvent{"", "null"}}},
        {"SHOT|door", {std::nullopt, Text::ShotRequest{"door"}}},
        {"WATCH|1", {std::nullopt, Text::WatchSwitch{true}}},
        {"WATCH|x", {std::nullopt, Text::WatchSwitch{true}}},
        {"WATCH|0", {std::nullopt, Text::WatchSwitch{false}}},
        {"WATCH|", {std::nullopt, Text::WatchSwitch{false}}},
        {"OBSERVE|1001", {std::nullopt, Text::ObserveTarget{1001, std::nullopt, std::nullopt, std::nullopt}}},
        {"OBSERVE|1001|p|10|20|5", {std::nullopt, Text::ObserveTarget{1001, 10, 20, 5}}},
        {"OBSERVE|0", {std::nullopt, Text::ObserveTarget{0, std::nullopt, std::nullopt, std::nullopt}}},
        {"OBSERVE|7|p|x|y|1e3", {std::nullopt, Text::ObserveTarget{7, 0, 0, 1000}}},
        {"OBSERVE|7|p|inf|0|0", {std::nullopt, Text::Faulty{}}},
        {"OBSERVE|7|p|0|nan|0", {std::nullopt, Text::Faulty{}}},
        {"OBSERVE|7|p|0|0|1e99", {std::nullopt, Text::Faulty{}}},
        {"OBSERVE|7|nan|inf", {std::nullopt, Text::ObserveTarget{7, std::nullopt, std::nullopt, std::nullopt}}},
        {"SHOTS|2.5|walk", {std::nullopt, Text::ShotSeries{2.5f, "walk"}}},
        {"SHOTS|abc|walk", {std::nullopt, Text::ShotSeries{0, "walk"}}},
        {"SHOTS|+1.5e0|walk", {std::nullopt, Text::ShotSeries{1.5f, "walk"}}},
        {"SHOTS|stop", {std::nullopt, Text::ShotSeries{0, ""}}},
        {"SHOTS|nan|walk", {std::nullopt, Text::Faulty{}}},
        {"SHOTS|-inf|walk", {std::nullopt, Text::Faulty{}}},
        {"SHOTS|1|../../a/b\\c\x01", {std::nullopt, Text::ShotSeries{1, "abc"}}},
        {"SHOT|..../x\ty", {std::nullopt, Text::ShotRequest{"xy"}}},
        {"KICK|SHOT|x", {"SHOT|x", Text::ForScripts{}}},
        {"SHOT", {std::nullopt, Text::ForScripts{}}},
        {"ui|lower case", {std::nullopt, Text::ForScripts{}}},
    };
    for (const Case& c : cases) EXPECT_EQ(Text::ReadLine(c.line), c.expected) << c.line;
}

class CharacterLinesTest : public Vantorel::Testing::SessionTest {};

TEST_F(CharacterLinesTest, TheSessionActsOnTheLinesAndPassesTheRestToTheScripts) {
    Connect();
    for (const char* line : {"CHAR|hello", "KICK|You were kicked", "WATCH|1", "OBSERVE|1001|p|10|20|5", "UI|hud|1", ""}) {
        Deliver(Vantorel::Testing::CharacterLine(line));
    }
    System().GameTick(0.1f);
    std::vector<GameHost::ScriptCall> calls = scripts_.CallsOf("OnCharacterPacket");
    ASSERT_EQ(calls.size(), 2u);  // an empty line is not passed on
    EXPECT_EQ(calls[0].text, "CHAR|hello");
    EXPECT_EQ(calls[1].text, "KICK|You were kicked");
    EXPECT_EQ(System().kickText, "You were kicked");
    EXPECT_TRUE(System().debugViews.watchOn);
    EXPECT_TRUE(Logged("[watch] on"));
    const Vantorel::DebugViewState& views = System().debugViews;
    EXPECT_EQ(views.observeTarget, 1001u);
    EXPECT_EQ(views.step, -1);
    EXPECT_TRUE(views.lastPositionKnown);
    EXPECT_EQ(views.lastTargetPosition, (Engine::Vector4{10, 20, 5, 1}));
    EXPECT_TRUE(Logged("[observe] target 1001"));

    Deliver(Vantorel::Testing::CharacterLine("OBSERVE|0"));
    Deliver(Vantorel::Testing::CharacterLine("WATCH|"));
    System().GameTick(0.1f);
    EXPECT_EQ(System().debugViews.observeTarget, 0u);
    EXPECT_FALSE(System().debugViews.lastPositionKnown);
    EXPECT_FALSE(System().debugViews.watchOn);
    EXPECT_TRUE(Logged("[observe] off"));
    EXPECT_TRUE(Logged("[watch] off"));
}

TEST_F(CharacterLinesTest, ReceivingGoesOnPastFaultyMessages) {
    Connect();
    sockets_.InjectMessage(System().connection.load(), std::vector<uint8_t>{0, 10, 0});  // shorter than a header
    sockets_.InjectMessage(System().connection.load(), std::vector<uint8_t>{0, 0, 0, 0, 1});  // login cut short
    sockets_.InjectMessage(System().connection.load(), std::vector<uint8_t>{0, 15, 0, 0});  // no such kind
    Deliver(Vantorel::Testing::CharacterLine("CHAR|after"));
    testing::internal::CaptureStdout();
    System().GameTick(0.1f);
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(Logged("Faulty packet"));
    EXPECT_TRUE(Logged("Faulty packet: AuthResultClientBound"));
    EXPECT_NE(printed.find("Message Type: 15\n"), std::string::npos);
    EXPECT_EQ(scripts_.Calls("OnCharacterPacket"), 1u);
    EXPECT_FALSE(System().FullyConnected.load());
}

}  // namespace
