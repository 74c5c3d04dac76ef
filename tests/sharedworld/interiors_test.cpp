// Open interiors as the bundle runs them: the admin's floor teleport, the story's facts set as the
// player enters the world, and the lifts and security gates opened for everyone in a session and
// left to the game outside one.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/engine/box_world.h"
#include "platform/engine/doors.h"
#include "platform/engine/game_world.h"
#include "platform/engine/quest_facts.h"
#include "tests/sharedworld/doors_fixture.h"

namespace SharedWorld {
namespace {

// A static floor slab whose top is at the height, under the point.
void FloorAt(float x, float y, float top) {
    // The slab is 0.5 m thick, so its centre goes 0.25 m below the wanted top.
    Engine::AddWorldBox(Engine::CName("Static"), {{x, y, top - 0.25f, 1}, {3, 3, 0.25f, 0}, {0, 0, 0}});
}

class Interiors : public DoorsScripts {
protected:
    // The bundle with the session's switch, then the player entering the world (its facts set then).
    void Enter(bool active) {
        // The scripts must be loaded before the player spawns, because they set the facts in
        // response to the player entering.
        Load(active);
        Engine::SpawnLocalPlayer(kPlayer, {10, 20, 0, 1}, 30);
    }

    std::string TpFloor(const std::string& line) {
        return CallStatic<Engine::String>("Vantorel.World.VantorelInteriors", "TpFloor", Game(), Engine::String(line));
    }

    std::vector<std::string> InteriorLogs() {
        std::vector<std::string> lines;
        // The first argument is the log channel and the second the text; lines of other channels
        // are left out.
        for (const nlohmann::json& args : EngineCallsOf("LogChannel")) {
            if (args[0] == "VantorelInteriors") lines.push_back(args[1].get<std::string>());
        }
        return lines;
    }
};

// The target height is the floor number times the floor height, and the player lands 0.1 m above
// the slab found near it. Floor 1 aims at 4 and lands at 4.5 + 0.1 = 4.6; floor -2 at 3 m aims at
// -6 and lands at -6.2 + 0.1 = -6.1; floor 3 aims at 12, where there is no slab. A missing number,
// floor 0 and a height of 0.5 get the usage text.
TEST_F(Interiors, TheFloorTeleportLandsOnTheFloorFoundThereOrSaysWhy) {
    Enter(true);
    FloorAt(10, 20, 4.5f);
    FloorAt(10, 20, -6.2f);
    const std::string usage = "/tpfloor N [высота этажа, по умолчанию 4]";
    const struct {
        const char* line;
        std::string answer;
        std::vector<std::string> notes;
    } cases[] = {
        {"/tpfloor", usage, {}},
        {"/tpfloor 0", usage, {}},
        {"/tpfloor 2 0.5", usage, {}},
        {"/tpfloor 1", "Телепорт на x=10.0 y=20.0 z=4.6", {"teleport 10.00 20.00 4.60 yaw 30.00"}},
        {"/tpfloor  -2   3", "Телепорт на x=10.0 y=20.0 z=-6.1", {"teleport 10.00 20.00 -6.10 yaw 30.00"}},
        {"/tpfloor 3", "Нет пола на x=10.0 y=20.0 z=12.0 (этаж не подгружен)", {}},
    };
    for (const auto& c : cases) {
        Recording().Clear();
        EXPECT_EQ(TpFloor(c.line), c.answer) << c.line;
        EXPECT_EQ(Notes(), c.notes) << c.line;
    }
    EXPECT_EQ(Errors(), "");
}

TEST_F(Interiors, TheStorysFactsAreSetAsThePlayerEntersOnlyInASession) {
    const std::vector<std::pair<const char*, int32_t>> facts = {
        {"watson_prolog_lock", 0}, {"watson_prolog_unlock", 1}, {"apartments_unlocked", 1},
        {"dlc6_apart_cct_dtn_purchased", 1}, {"dlc6_apart_hey_gle_purchased", 1},
        {"dlc6_apart_wat_nid_purchased", 1}, {"dlc6_apart_wbr_jpn_purchased", 1},
    };
    Load(true);
    // Set after loading but before the player enters: one fact starts with the wrong value and
    // must be changed and logged, the other already has the right one and must not be logged.
    Engine::SetQuestFact(Engine::CName("watson_prolog_lock"), 1);
    Engine::SetQuestFact(Engine::CName("apartments_unlocked"), 1);
    Engine::SpawnLocalPlayer(kPlayer, {0, 0, 0, 1});
    for (const auto& [name, value] : facts) EXPECT_EQ(Engine::QuestFact(Engine::CName(name)), value) << name;
    std::vector<std::string> logs = InteriorLogs();
    EXPECT_NE(std::find(logs.begin(), logs.end(), "fact watson_prolog_lock = 0"), logs.end());
    EXPECT_EQ(std::find(logs.begin(), logs.end(), "fact apartments_unlocked = 1"), logs.end()) << "it was set already";

    // Starts again with a fresh world, so that facts set in the session above can't pass for ones
    // set outside it. The framework's own TearDown then ends this second set-up.
    TearDown();
    SetUp();
    Enter(false);
    for (const auto& [name, value] : facts) EXPECT_EQ(Engine::QuestFact(Engine::CName(name)), 0) << name;
    EXPECT_EQ(Errors(), "");
}

TEST_F(Interiors, LiftsAndGatesOpenForEveryoneInASessionOnly) {
    for (bool active : {true, false}) {
        // Ends the set-up made by the framework or by the previous pass, so both passes start with
        // new scripts and a new world.
        TearDown();
        SetUp();
        Enter(active);
        // Entering the world logs the facts in the same channel, and those lines would spoil the
        // exact log comparison at the end.
        ClearEngineCalls();
        Object lift = Make("LiftControllerPS");
        // The lift is off and without power before it attaches, so only the attach handler can
        // account for it being on afterwards.
        CallMethodVoid(lift, "TurnOffDevice");
        CallMethodVoid(lift, "UnpowerDevice");
        CallMethodVoid(lift, "GameAttached");
        EXPECT_EQ(CallMethod<bool>(lift, "IsON"), active);
        EXPECT_EQ(CallMethod<bool>(lift, "IsUnpowered"), !active);
        EXPECT_EQ(CallMethod<bool>(lift, "IsPlayerAuthorized"), active);
        CallMethodVoid(lift, "SetFloorCount", int32_t{3});
        CallMethodVoid(lift, "GetFloorAuthorizationFromSlaves");
        EXPECT_EQ(CallMethod<bool>(lift, "IsFloorAuthorized", int32_t{2}), active);
        for (const char* device : {"LiftControllerPS", "ElevatorFloorTerminalControllerPS"}) {
            EXPECT_EQ(CallMethod<bool>(Make(device), "IsUserAuthorized", kPlayer), active) << device;
        }
        // Refused in both passes: the session opens lifts and gates, not other devices.
        EXPECT_FALSE(CallMethod<bool>(Make("StashControllerPS"), "IsUserAuthorized", kPlayer)) << "no access device";

        Object scan = Make("SecurityGateControllerPS");
        CallMethodVoid(scan, "PerformScan");
        EXPECT_EQ(CallMethod<bool>(scan, "IsScanPassed"), active);
        Object gate = Make("SecurityGateLock");
        Object lock = CallMethod<Object>(gate, "GetDevicePS");
        CallMethodVoid(lock, "UnlockGate");
        // Locking after unlocking shows that a session keeps the gate open against a lock request,
        // while outside one the lock takes hold.
        CallMethodVoid(lock, "LockGate");
        EXPECT_EQ(CallMethod<bool>(lock, "IsLocked"), !active);
        CallMethod<bool>(gate, "OnTakeControl");
        EXPECT_EQ(CallMethod<bool>(gate, "IsGateOpen"), active);
        // The lift line names the states the lift was found in. The gate adds a single line,
        // although it is unlocked, locked and taken control of.
        const std::vector<std::string> expected = {"lift switched on: off unpowered", "security gate lock opened"};
        EXPECT_EQ(InteriorLogs(), active ? expected : std::vector<std::string>()) << active;
        EXPECT_EQ(Errors(), "");
    }
}

}  // namespace
}  // namespace SharedWorld
