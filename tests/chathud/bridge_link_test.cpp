// The bridge's handshake with the page, when the HUD is on, and how often the state goes out.
#include "tests/chathud/bridge_fixture.h"

#include <functional>

#include "platform/engine/game_world.h"
#include "platform/engine/hud_entries.h"

namespace ChatHud {
namespace {

TEST_F(HudBridge, GreetsEveryTwoSecondsUntilThePageAnswers) {
    Answer("VantorelUI_IsReady", false);
    Step(30);
    EXPECT_TRUE(Sent("hud:hello").empty()) << "no hello while the web interface is not ready";
    Answer("VantorelUI_IsReady", true);
    Step(1);
    EXPECT_EQ(Sent("hud:hello"), std::vector<std::string>{"null"});
    Step(19);
    EXPECT_EQ(Sent("hud:hello").size(), 1u) << "the next hello only 2 s after the first";
    Step(1);
    EXPECT_EQ(Sent("hud:hello").size(), 2u);
    EXPECT_TRUE(Sent("hud:state").empty()) << "no state before the page answered";
    EXPECT_FALSE(Query("Linked"));
}

TEST_F(HudBridge, ThePagesModeChoosesTheSet) {
    struct Case {
        const char* mode;
        bool full;
    };
    for (const Case& c : {Case{"lite", false}, Case{"", true}, Case{"full", true}, Case{"LITE", true}}) {
        web_ = Method<Object>(rp_, "TestFreshWeb");
        Link(c.mode);
        Step();
        ASSERT_TRUE(LastState().is_object()) << c.mode;
        EXPECT_EQ(LastState()["full"], c.full) << "mode \"" << c.mode << "\"";
        EXPECT_TRUE(Query("Linked"));
    }
}

TEST_F(HudBridge, ReadySendsTheWholeChatOnce) {
    ASSERT_TRUE(Packet(Record(5, "say", "Ann", "hi")));
    Local("Добро пожаловать", "server");
    Link();
    std::vector<std::string> all = Sent("hud:chatAll");
    ASSERT_EQ(all.size(), 1u);
    nlohmann::json lines = nlohmann::json::parse(all[0]);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["id"], 5);
    EXPECT_EQ(lines[0]["ch"], "say");
    EXPECT_EQ(lines[0]["text"], "Ann говорит: hi");
    EXPECT_EQ(lines[1]["text"], "Добро пожаловать");
    EXPECT_EQ(lines[1]["id"], 0);
    // Lines after the link go one by one.
    ASSERT_TRUE(Packet(Record(6, "ooc", "Bob", "ok")));
    ASSERT_EQ(Sent("hud:chat").size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(Sent("hud:chat")[0])["id"], 6);
}

TEST_F(HudBridge, ASilentPageIsDroppedAfterSixSecondsAndTheGamesPiecesComeBack) {
    Link();
    FromPage("hud:xhair", "1");
    Step(10);
    ASSERT_TRUE(LastState()["on"].get<bool>());
    EXPECT_FALSE(Query("InkFallback"));
    ASSERT_EQ(Engine::HudEntryVisibility(Engine::CName("crosshair")), Engine::kHudEntryForceHide);
    const size_t hellos = Sent("hud:hello").size();
    Step(50);  // 6.0 s since the page's last event
    EXPECT_TRUE(Query("Linked"));
    Step(2);
    EXPECT_FALSE(Query("Linked")) << "dropped after 6 s without a page event";
    EXPECT_FALSE(Query("ChatOnWeb"));
    EXPECT_EQ(Engine::HudEntryVisibility(Engine::CName("crosshair")), Engine::kHudEntryTierVisibility) << "the game's crosshair is back";
    EXPECT_EQ(Engine::HudEntryVisibility(Engine::CName("input_hint")), Engine::kHudEntryTierVisibility);
    Step(20);
    EXPECT_GT(Sent("hud:hello").size(), hellos) << "greeted again";
    EXPECT_TRUE(Query("InkFallback"));
}

TEST_F(HudBridge, KeepAliveHoldsTheLink) {
    Link();
    for (int i = 0; i < 6; ++i) {
        Step(20);
        FromPage("hud:alive", "");
    }
    EXPECT_TRUE(Query("Linked")) << "12 s with an event every 2 s";
}

TEST_F(HudBridge, WebInterfaceGoingAwayDropsAtOnce) {
    Link();
    Step();
    Answer("VantorelUI_IsReady", false);
    Step();
    EXPECT_FALSE(Query("Linked"));
    Answer("VantorelUI_IsReady", true);
    Step();
    EXPECT_FALSE(Query("Linked")) << "a new handshake is needed";
}

TEST_F(HudBridge, WhenTheHudIsOn) {
    struct Case {
        const char* what;
        std::function<void()> set;
    };
    const std::vector<Case> cases = {
        {"no character played", [this] { Call(Characters(), "TestStopPlaying");
            Answer("TestChatPlaying", false); }},
        {"on the character stage", [this] { Call(Characters(), "TestStage", true); }},
        {"no player", [] { Engine::RemoveLocalPlayer(); }},
        {"dead", [] { Engine::LocalPlayer()->dead = true; }},
        {"a menu", [this] { SetBoard("UI_SystemDef", "IsInMenu", 1); }},
        {"the scanner", [this] { SetPlayerState("Vision", 1); }},
        {"a scene", [this] { SetPlayerState("SceneTier", 3); }},
        {"a zoom device", [this] { SetPlayerState("Zoom", 1); }},
        {"photo mode", [this] { SetBoard("PhotoModeDef", "IsActive", 1); }},
        {"a braindance", [this] { SetBoard("BraindanceBlackboardDef", "IsActiveBraindance", 1); }},
    };
    auto on = [&] { return Method<bool>(web_, "TestComputeOn"); };
    ASSERT_TRUE(on()) << "playing in the world";
    SetPlayerState("SceneTier", 2);
    EXPECT_TRUE(on()) << "a staged scene below tier 3 keeps the HUD";
    for (const Case& c : cases) {
        c.set();
        EXPECT_FALSE(on()) << c.what;
        TearDown();
        SetUp();
        ASSERT_TRUE(on()) << "after " << c.what;
    }
}

TEST_F(HudBridge, AMenuTurnsTheHudOffAndKeepsTheInkChatAwayForASecondAfter) {
    Link();
    Step(3);
    ASSERT_TRUE(LastState()["on"].get<bool>());
    SetBoard("UI_SystemDef", "IsInMenu", 1);
    Step();
    EXPECT_FALSE(LastState()["on"].get<bool>());
    EXPECT_FALSE(Query("InkFallback")) << "in the menu";
    Step(20);
    EXPECT_FALSE(Query("InkFallback"));
    SetBoard("UI_SystemDef", "IsInMenu", 0);
    Engine::BeginFrame(0.5);
    EXPECT_FALSE(Query("InkFallback")) << "0.5 s after the menu";
    Engine::BeginFrame(0.6);
    EXPECT_TRUE(Query("InkFallback")) << "1.1 s after the menu, the page still off";
    Step();
    EXPECT_TRUE(LastState()["on"].get<bool>());
    EXPECT_FALSE(Query("InkFallback")) << "the page is back";
}

TEST_F(HudBridge, AnUnchangedStateGoesOutOnceASecond) {
    Link();
    Step();
    const size_t first = Sent("hud:state").size();
    ASSERT_EQ(first, 1u);
    Step(30);
    EXPECT_EQ(Sent("hud:state").size(), first + 3) << "3 s of the same state";
    Call(Characters(), "TestPlay", Engine::String("Bea"), Engine::String(""), int32_t{7});
    Step(3);
    EXPECT_EQ(LastState()["name"], "Bea") << "a change goes out within the full data's three ticks";
}

TEST_F(HudBridge, TheFullDataIsReadEveryThirdTick) {
    Link();
    Step();
    ASSERT_EQ(LastState()["hp"], 100);
    SetHealth(25.0f);
    Step(2);
    EXPECT_EQ(LastState()["hp"], 100) << "the cached full data";
    Step();
    EXPECT_EQ(LastState()["hp"], 25);
    FromPage("hud:ready", "lite");
    Step(3);
    nlohmann::json lite = LastState();
    EXPECT_FALSE(lite.contains("hp"));
    EXPECT_FALSE(lite.contains("name"));
    EXPECT_TRUE(lite.contains("talk"));
    EXPECT_TRUE(lite.contains("xh"));
}

}  // namespace
}  // namespace ChatHud
