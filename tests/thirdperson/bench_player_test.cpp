// The bench's commands for the player and the double: the camera's fixed side, the hand, the
// gait, the hour, what the double is told to do, and the game's hub menu.
#include <string>
#include <vector>

#include "platform/engine/equipment_requests.h"
#include "platform/engine/game_time.h"
#include "platform/engine/held_weapons.h"
#include "platform/engine/hub_menu.h"
#include "platform/engine/item_records.h"
#include "platform/engine/tweak_db.h"
#include "tests/thirdperson/bench_fixture.h"

namespace ThirdPerson {
namespace {

using Lines = std::vector<std::string>;
using Engine::TweakDBIdOf;

class BenchPlayer : public BenchScripts {
protected:
    void SetUp() override {
        BenchScripts::SetUp();
        Engine::DescribeItemRecord(TweakDBIdOf("Items.Fists"), {"Wea_Fists", {"MeleeWeapon"}, ""});
        Engine::DescribeItemRecord(TweakDBIdOf("Items.Pistol"), {"Wea_Handgun", {}, ""});
        Engine::DescribeItemRecord(TweakDBIdOf("Items.Rifle"), {"Wea_Rifle", {}, ""});
        // The pistol is in the first slot, the rifle in the second and the third is empty; the
        // fists are given apart from the slots. The weapon cases below rest on this order.
        Engine::SetPlayerWeapons({{TweakDBIdOf("Items.Pistol"), TweakDBIdOf("Items.Rifle"), {}}, TweakDBIdOf("Items.Fists")});
    }
    void TearDown() override {
        // The records are held by the engine and not by this fixture, so they are taken back here
        // before the base tears down.
        Engine::ForgetItemRecords();
        BenchScripts::TearDown();
    }

    // The record in the player's right hand; "" for an empty hand.
    std::string InHand() {
        Engine::Handle<Engine::IScriptable> held = Engine::RightHandWeapon();
        if (!held) return "";
        Engine::TweakDBID record = CallMethod<Engine::ItemID>(held, "GetItemID").tdbid;
        for (const char* name : {"Items.Fists", "Items.Pistol", "Items.Rifle"}) {
            if (record == TweakDBIdOf(name)) return name;
        }
        // A held item that is none of the three records gives "?", so it cannot be mistaken for an
        // empty hand.
        return "?";
    }
};

TEST_F(BenchPlayer, ViewShowsTheBodyFromTheSideRelativeToTheHeadingAndAbove900GoesBack) {
    PlayerAt({0, 0, 0, 1}, 30);
    // The angle is added to the heading of 30 and not wrapped: 90 gives 120.00, and 900 gives
    // 930.00. The switch back needs more than 900, so 900 itself still shows the view and 900.5
    // ends it.
    const struct {
        const char* line;
        const char* noted;
    } cases[] = {
        {"view|90", "pose view on 120.00"},
        {"view|-180", "pose view on -150.00"},
        {"view|900", "pose view on 930.00"},
        {"view|1000", "pose view off"},
        {"view|900.5", "pose view off"},
    };
    for (const auto& c : cases) ExpectReached(c.line, {c.noted});
    EXPECT_EQ(Errors(), "");
}

TEST_F(BenchPlayer, FacePutsThePlayerThatFarAlongXFromTheCopyFacingIt) {
    SpawnCopy("77", {10, 20, 1, 1});
    const struct {
        const char* line;
        const char* noted;
        const char* logged;
    } cases[] = {
        {"face|77|4", "teleport 14.00 20.00 1.20 yaw 90.00", "facing 77 from 4.00 m"},
        {"face|77", "teleport 16.00 20.00 1.20 yaw 90.00", "facing 77 from 6.00 m"},
    };
    for (const auto& c : cases) {
        ExpectReached(c.line, {c.noted});
        EXPECT_EQ(BenchLogs(), (Lines{std::string("TEST|") + c.line, c.logged})) << c.line;
    }
    EXPECT_EQ(Errors(), "");
}

TEST_F(BenchPlayer, TheWeaponCommandAsksOnlyForAHandThatIsNotSoAlready) {
    const struct {
        const char* held;  // before; "" for an empty hand
        const char* line;
        const char* after;
        // Whether the bench should ask for a change. If not, it logs that the hand is so already.
        bool asked;
    } cases[] = {
        {"Items.Fists", "weapon|9", "Items.Fists", false},
        {"", "weapon|9", "Items.Fists", true},
        {"Items.Pistol", "weapon|9", "Items.Fists", true},
        {"", "weapon|0", "", false},
        {"Items.Fists", "weapon|0", "", true},
        {"", "weapon|2", "Items.Rifle", true},
        {"Items.Rifle", "weapon|1", "Items.Pistol", true},
        {"Items.Pistol", "weapon|5", "Items.Pistol", false},
        {"Items.Fists", "weapon|5", "Items.Pistol", true},
        {"", "weapon|3", "", true},
    };
    for (const auto& c : cases) {
        // An empty name stands for an empty hand and becomes the record id 0.
        Engine::HoldInRightHand(*c.held ? TweakDBIdOf(c.held) : Engine::TweakDBID{0});
        Recording().Clear();
        Bench(c.line);
        // No frame is run between the line and this check, so the change of weapon must be done
        // when the call returns.
        EXPECT_EQ(InHand(), c.after) << c.held << " " << c.line;
        Lines logged{std::string("TEST|") + c.line};
        // Puts a space in place of the bar at index 6, so "weapon|9" is expected in the log as
        // "weapon 9: the hand is so already".
        if (!c.asked) logged.push_back(std::string(c.line).replace(6, 1, " ") + ": the hand is so already");
        EXPECT_EQ(BenchLogs(), logged) << c.held << " " << c.line;
    }
    EXPECT_EQ(Errors(), "");
}

// In the cases above the pistol was both the last gun drawn and the one in the first slot, so they
// cannot tell the two rules apart. Here the rifle from slot 2 is drawn last, then the fists, and
// the rifle must come back.
TEST_F(BenchPlayer, TheLastWeaponDrawnComesBackBeforeTheFirstSlot) {
    Bench("weapon|2");
    Bench("weapon|9");
    Bench("weapon|7");
    EXPECT_EQ(InHand(), "Items.Rifle");
    EXPECT_EQ(Errors(), "");
}

// 0 means the slow walk, which the server is told as "WALK|normal", and 1 means "WALK|fast". A
// missing argument reads as 0. The game's setting and the packet must agree, so both are checked
// for each line.
TEST_F(BenchPlayer, TheGaitSetsTheSlowWalkAndTellsTheServer) {
    const struct {
        const char* line;
        bool slow;
        const char* sent;
    } cases[] = {
        {"gait|0", true, "WALK|normal"},
        {"gait|1", false, "WALK|fast"},
        {"gait", true, "WALK|normal"},
    };
    for (const auto& c : cases) {
        Recording().Clear();
        Bench(c.line);
        EXPECT_EQ(FirstArguments("NetworkGameSystem.SetSlowWalk"), std::vector<nlohmann::json>{c.slow}) << c.line;
        EXPECT_EQ(FirstArguments("NetworkGameSystem.SendCharacterPacket"), std::vector<nlohmann::json>{c.sent}) << c.line;
    }
    EXPECT_EQ(Errors(), "");
}

// The whole days are kept and the time of day is replaced, even when that goes back: 23:00 on day
// 1 with "time|1" becomes 86400 + 3600 = 90000 s, and not one o'clock on the next day.
TEST_F(BenchPlayer, TheHourIsSetOnTheGamesCurrentDay) {
    const struct {
        double before;
        const char* line;
        double after;
    } cases[] = {
        {2 * 86400.0 + 5 * 3600.0, "time|13.5", 2 * 86400.0 + 13.5 * 3600.0},
        {86400.0 + 23 * 3600.0, "time|1", 86400.0 + 3600.0},
        {43200.0, "time|0", 0},
    };
    for (const auto& c : cases) {
        Engine::SetGameTimeSeconds(c.before);
        Bench(c.line);
        EXPECT_DOUBLE_EQ(Engine::GameTimeSeconds(), c.after) << c.line;
    }
    EXPECT_EQ(Errors(), "");
}

TEST_F(BenchPlayer, TheDoubleCrouchesHoldsShootsAndTakesAWrapperWeight) {
    EXPECT_FALSE(CallGlobal<bool>("Vantorel.Tests.Bench.TestBenchCrouch"));
    Bench("crouch|1");
    EXPECT_TRUE(CallGlobal<bool>("Vantorel.Tests.Bench.TestBenchCrouch"));
    Bench("crouch|0");
    EXPECT_FALSE(CallGlobal<bool>("Vantorel.Tests.Bench.TestBenchCrouch"));

    Bench("hold|Items.Preset_Katana_Default");
    EXPECT_EQ(std::string(CallGlobal<Engine::String>("Vantorel.Tests.Bench.TestBenchHold").c_str()), "Items.Preset_Katana_Default");
    // A line without an item clears the one set before it.
    Bench("hold");
    EXPECT_EQ(std::string(CallGlobal<Engine::String>("Vantorel.Tests.Bench.TestBenchHold").c_str()), "") << "back to the player's own item";

    Engine::Handle<Engine::Entity> double_ = SpawnCopy("900", {1, 1, 0, 1});
    // Makes the spawned copy the bench's double. Without this step "shot" and "wrap" would log "no
    // double" and do nothing.
    CallGlobalVoid("Vantorel.Tests.TestShowDouble", Engine::Handle<Engine::IScriptable>(double_.Get()));
    Recording().Clear();
    // The calls to the engine are cleared besides the log record, so that the one
    // SetAnimWrapperWeight call found below comes from the "wrap" line.
    ClearEngineCalls();
    Bench("shot");
    Bench("wrap|VantorelStrafe|0.75");
    EXPECT_EQ(BenchLogs(), (Lines{"TEST|shot", "TEST|wrap|VantorelStrafe|0.75"})) << "the double is there";
    EXPECT_EQ(EngineCallsOf("SetAnimWrapperWeight"), std::vector<nlohmann::json>{nlohmann::json::array({"VantorelStrafe", 0.75})});
    EXPECT_EQ(Errors(), "");
}

TEST_F(BenchPlayer, TheGamesInventoryOpensOnTheHubAndIsForcedClosed) {
    Bench("inv");
    // Both screens are read straight after their line with no frame between; an empty name means
    // that no hub screen is open.
    EXPECT_EQ(Engine::HubMenuScreen(), "inventory_screen");
    Bench("close");
    EXPECT_EQ(Engine::HubMenuScreen(), "");
    EXPECT_EQ(Errors(), "");
}

}  // namespace
}  // namespace ThirdPerson
