// What the state tells the page of the game, the game's pieces that the page replaces, and which
// interaction hint holds the screen.
#include "tests/chathud/bridge_fixture.h"

#include "platform/engine/blackboard_definitions.h"
#include "platform/engine/blackboards.h"
#include "platform/engine/district.h"
#include "platform/engine/game_time.h"
#include "platform/engine/held_weapons.h"
#include "platform/engine/hud_entries.h"
#include "platform/engine/item_records.h"
#include "platform/engine/tweak_db.h"

namespace ChatHud {
namespace {

constexpr int32_t kForceHide = Engine::kHudEntryForceHide;
constexpr int32_t kTierVisibility = Engine::kHudEntryTierVisibility;

class BridgeState : public HudBridge {
protected:
    void SetUp() override {
        HudBridge::SetUp();
        Engine::DescribeTestItemRecords();
        Call(Inventory(), "TestForgetStacks");
    }
    void TearDown() override {
        Call(Inventory(), "TestForgetStacks");
        Engine::EnterDistrict("");
        HudBridge::TearDown();
    }
    Object Inventory() { return Engine::FindScriptableSystem(Engine::CName("Vantorel.Inventory.VantorelServerInventory")); }
    static int32_t Entry(const char* name) { return Engine::HudEntryVisibility(Engine::CName(name)); }
    static void Hold(const char* record) { Engine::HoldInRightHand(Engine::TweakDBIdOf(record)); }
    // Linked with the full set, and the full data read.
    void LinkFull() {
        Link();
        Step(3);
    }
};

TEST_F(BridgeState, TheFullSetDescribesThePlayer) {
    Packet("MONEY|1500|12500");
    ASSERT_TRUE(Method<bool>(rp_, "HasMoney")) << "the RP core took the money";
    Engine::EnterDistrict("Уотсон");
    LinkFull();
    nlohmann::json state = LastState();
    EXPECT_EQ(state["on"], true);
    EXPECT_EQ(state["name"], "Ann Lee");
    EXPECT_EQ(state["pid"], 42);
    EXPECT_EQ(state["hp"], 100);
    EXPECT_EQ(state["place"], "Уотсон");
    EXPECT_EQ(state["cash"], 1500);
    EXPECT_EQ(state["bank"], 12500);
    EXPECT_TRUE(state["time"].get<std::string>().size() == 5 && state["time"].get<std::string>()[2] == ':') << state["time"];
    EXPECT_TRUE(state["weapon"].is_null()) << "empty hands";
    EXPECT_EQ(state["quick"], nlohmann::json::parse(R"({"items":["","","","",""],"held":""})"));
    EXPECT_EQ(state["xh"], nlohmann::json::parse("[0,0,0,0,0]"));
    EXPECT_FALSE(state.contains("veh")) << "no speedometer record yet";
    EXPECT_FALSE(state.contains("job")) << "no job tracked";
    EXPECT_FALSE(state.contains("hint"));
}

TEST_F(BridgeState, DistrictNamesTheGameHasNotLocalised) {
    struct Case {
        const char* location;
        const char* place;
    };
    for (const Case& c : {Case{"LocKey#10962", ""}, Case{"", ""}, Case{"Джапантаун", "Джапантаун"}}) {
        Engine::EnterDistrict(c.location);
        web_ = Method<Object>(rp_, "TestFreshWeb");
        Bundle().Forget();
        LinkFull();
        EXPECT_EQ(LastState()["place"], c.place) << c.location;
    }
}

TEST_F(BridgeState, TheHeldWeapon) {
    Call(Inventory(), "TestStack", int32_t{31}, Engine::String("Items.Test_Handgun"), int32_t{1});
    Call(Inventory(), "TestStack", int32_t{32}, Engine::String("Items.Test_Inhaler"), int32_t{4});
    Bundle().CallGlobalVoid("Vantorel.Tests.Bridge.TestGive", Engine::String("Ammo.Test_HandgunAmmo"), int32_t{48});
    Hold("Items.Test_Handgun");
    Engine::SetHeldMagazine(5);
    LinkFull();
    nlohmann::json state = LastState();
    EXPECT_EQ(state["weapon"], nlohmann::json::parse(R"({"id":"31","name":"Test handgun","type":"Wea_Handgun","clip":5,"cap":12,"reserve":48})"));
    EXPECT_EQ(state["quick"], nlohmann::json::parse(R"({"items":["","31","","","32"],"held":"31"})"));
    EXPECT_EQ(state["xh"][0], 1) << "ranged";
    Hold("Items.Test_Knife");
    Step(3);
    EXPECT_EQ(LastState()["weapon"], nlohmann::json::parse(R"({"id":"","name":"Test knife","type":"Wea_Knife"})"));
    EXPECT_EQ(LastState()["xh"][0], 2) << "melee";
    Hold("Items.Test_Nameless");
    Step(3);
    EXPECT_TRUE(LastState()["weapon"].is_null()) << "a weapon without a name";
}

TEST_F(BridgeState, TheCrosshairArray) {
    Hold("Items.Test_Handgun");
    LinkFull();
    SetPlayerState("UpperBody", 1);
    FromPage("hud:xhair", "1");
    Step();
    EXPECT_EQ(LastState()["xh"], nlohmann::json::parse("[1,1,0,0,1]"));
    SetBoard("UI_SystemDef", "IsInMenu", 1);
    Step();
    EXPECT_EQ(LastState()["xh"], nlohmann::json::parse("[0,1,0,0,1]")) << "the weapon is read only while the HUD is on";
}

TEST_F(BridgeState, TheGamesPiecesHideExactlyWhileTheFullSetCoversThem) {
    Object ammo = Method<Object>(web_, "TestBindPieces");
    auto* counter = Widget(ammo);
    ASSERT_NE(counter, nullptr);
    Link("lite");
    Step(3);
    EXPECT_EQ(Entry("input_hint"), kTierVisibility) << "the lite set covers nothing";
    EXPECT_FLOAT_EQ(counter->opacity, 1.0f);
    FromPage("hud:ready", "full");
    Step();
    EXPECT_EQ(Entry("input_hint"), kForceHide);
    EXPECT_FLOAT_EQ(counter->opacity, 0.0f);
    EXPECT_FLOAT_EQ(counter->translation.X, 20000.0f);
    EXPECT_EQ(Method<bool>(web_, "TestHealthBarShown"), false);
    Probe("TestGameResetsEntries");
    Step(20);
    EXPECT_EQ(Entry("input_hint"), kForceHide) << "applied again within 20 ticks";
    SetBoard("UI_SystemDef", "IsInMenu", 1);
    Step();
    EXPECT_EQ(Entry("input_hint"), kForceHide) << "a menu keeps the page's cover";
    SetBoard("UI_SystemDef", "IsInMenu", 0);
    Step(11);
    EXPECT_EQ(Entry("input_hint"), kForceHide) << "the page comes back at once";
    Answer("VantorelUI_IsReady", false);
    Step();
    EXPECT_EQ(Entry("input_hint"), kTierVisibility) << "dropped";
    EXPECT_FLOAT_EQ(counter->opacity, 1.0f);
    EXPECT_FLOAT_EQ(counter->translation.X, 0.0f);
    EXPECT_EQ(Method<bool>(web_, "TestHealthBarShown"), true);
}

TEST_F(BridgeState, TheGamesCrosshairGivesWayToThePagesOutsideACar) {
    Link();
    Step();
    EXPECT_EQ(Entry("crosshair"), kTierVisibility);
    FromPage("hud:xhair", "1");
    Step();
    EXPECT_EQ(Entry("crosshair"), kForceHide);
    Probe("TestGameResetsEntries");
    Step(20);
    EXPECT_EQ(Entry("crosshair"), kForceHide) << "applied again";
    FromPage("hud:xhair", "0");
    Step();
    EXPECT_EQ(Entry("crosshair"), kTierVisibility);
}

TEST_F(BridgeState, TheTextsUnderTheMinimapShowWhileThePageDoesNotDrawTheFullSet) {
    Engine::EnterDistrict("Уотсон");
    Engine::SetGameTimeSeconds(9 * 3600 + 5 * 60);
    Object root = Method<Object>(web_, "TestBindMapLabels");
    auto* place = dynamic_cast<Engine::InkText*>(Widget(Find(root, "VantorelMapPlace")));
    auto* time = dynamic_cast<Engine::InkText*>(Widget(Find(root, "VantorelMapTime")));
    ASSERT_TRUE(place && time);
    Answer("VantorelUI_IsReady", false);
    Step(4);
    EXPECT_EQ(place->text, "") << "refreshed every fifth tick";
    Step();
    EXPECT_EQ(place->text, "Уотсон");
    EXPECT_EQ(time->text, "09:05");
    EXPECT_TRUE(place->visible && time->visible);
    Answer("VantorelUI_IsReady", true);
    Link();
    Step(5);
    EXPECT_FALSE(place->visible) << "the full set on the page";
    EXPECT_FALSE(time->visible);
    FromPage("hud:ready", "lite");
    Engine::EnterDistrict("Джапантаун");
    Step(5);
    EXPECT_TRUE(place->visible) << "the lite set";
    EXPECT_EQ(place->text, "Джапантаун");
}

TEST_F(BridgeState, OneHintHoldsTheScreen) {
    Object job = Bundle().CallStatic<Object>("Vantorel.Tests.Bridge.TestHint", "Make", Engine::String("F"), Engine::String("Работа"), Engine::String("Взять заказ"));
    Object garage = Bundle().CallStatic<Object>("Vantorel.Tests.Bridge.TestHint", "Make", Engine::String("G"), Engine::String("Гараж"), Engine::String(""));
    Link();
    Call(web_, "HintShow", job);
    EXPECT_FALSE(Method<bool>(web_, "HintTaken", job)) << "its own hint";
    EXPECT_TRUE(Method<bool>(web_, "HintTaken", garage));
    Step();
    EXPECT_EQ(LastState()["hint"], nlohmann::json::parse(R"({"k":"F","t":"Работа","s":"Взять заказ"})"));
    EXPECT_EQ(Bundle().Notes().back(), "hint Работа on the page yes");
    Call(web_, "HintHide", garage);
    EXPECT_TRUE(Method<bool>(web_, "HintTaken", garage)) << "hiding another hint changes nothing";
    Call(web_, "HintHide", job);
    EXPECT_FALSE(Method<bool>(web_, "HintTaken", garage));
    Call(web_, "HintShow", garage);
    Step();
    EXPECT_EQ(LastState()["hint"]["t"], "Гараж");
    Bundle().CallMethodVoid(garage, "TestOff");
    EXPECT_FALSE(Method<bool>(web_, "HintTaken", job)) << "a hint that is off takes nothing";
    Step();
    EXPECT_FALSE(LastState().contains("hint"));
}

}  // namespace
}  // namespace ChatHud
