// The quiet sweep around the player: which of the game's own characters and cars it puts away,
// which it never touches, how often it runs and what it counts.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/engine/game_world.h"
#include "platform/engine/population.h"
#include "platform/engine/script_systems.h"
#include "platform/engine/tweak_db.h"
#include "platform/engine/world.h"
#include "tests/sharedworld/world_rules_fixture.h"

namespace SharedWorld {
namespace {

using Engine::PopulationRecord;
using ScriptVM::Answer;

// Places characters and cars around the player, runs the scripts' sweep as the sync tick would,
// and tells from an entity's height whether it was put away. A tick advances the frame clock,
// steps the world so that new entities are in it, and then sweeps; the sweep itself decides
// whether it is due. Hidden entities are moved far down rather than removed, so their handles stay
// usable for the checks. Named characters are also checked by their log line, pedestrians and
// traffic cars by the periodic counts.
class QuietSweep : public WorldRules {
protected:
    void SetUp() override {
        // Set before the base SetUp, which prepares the scripts, so that the real sweep is in
        // place for the tests.
        realSeams_ = {"World/QuietSweep.reds"};
        WorldRules::SetUp();
        // With this answer no entity passes as a remote one, so whatever the sweep spares below is
        // spared for another reason.
        Program("NetworkGameSystem.IsRemoteEntity", Answer::Value(false));
    }

    // A character or car of the game's own at the position, in the world after the next step.
    Engine::Handle<Engine::Entity> Place(const std::string& record, const PopulationRecord& facts, Engine::Vector4 at,
                                         const std::string& networkId = "") {
        // The record is described again on each call, so repeated placements under one name must
        // pass the same facts.
        Engine::TweakDBID id = Engine::DescribePopulationRecord(record, facts);
        return Engine::SpawnFromRecord(id, at, {0, 0, 0, 1}, networkId);
    }

    void Sweep() { CallGlobalVoid("Vantorel.World.VantorelQuietSweep", Engine::ScriptGameInstance{Engine::CurrentGameInstance()}); }

    // Frames of `dt` seconds (a quarter second: the sync tick's), each with the world's step and
    // the sync tick's sweep.
    void SyncTicks(int count, double dt = 0.25) {
        for (int i = 0; i < count; ++i) {
            // The order matters: the clock has to move for a sweep to fall due, and the step has
            // to come before the sweep for entities placed just now to be found.
            RunFrames(1, dt);
            Engine::StepWorld(static_cast<float>(dt));
            Sweep();
        }
    }

    // The sweep lowers an entity by 300 m, so this holds for anything placed below a height of 50:
    // from 4 it ends at -296, which is under the limit.
    static bool PutAway(const Engine::Handle<Engine::Entity>& entity) { return entity->WorldPosition().Z < -250; }

    static void Drive(const Engine::Handle<Engine::Entity>& car) {
        static_cast<Engine::VehicleObject*>(car.Get())->motion.trafficSlot = true;
    }

    bool Logged(const std::string& line) {
        std::vector<std::string> logs = Logs();
        return std::find(logs.begin(), logs.end(), line) != logs.end();
    }
};

TEST_F(QuietSweep, TheStorysPeopleAndThePoliceAreHiddenWithALineButGangsCrowdsAndLookAlikesStay) {
    // The rows come in contrasts. A quest affiliation hides sw_main_quest, yet sw_gang_quest with
    // the same "MainQuest" stays because of its gang, and sw_android_quest stays because of its
    // type.
    const struct {
        const char* record;
        PopulationRecord facts;
        bool hidden;
    } cases[] = {
        {"Character.sw_police_officer", {.displayName = "Officer", .police = true}, true},
        {"Character.sw_ncpd_detective", {.displayName = "Detective", .affiliation = "NCPD"}, true},
        {"Character.Silverhand", {.displayName = "Johnny Silverhand"}, true},
        {"Character.sw_silverhand_bar", {.displayName = "Johnny"}, true},
        {"Character.sw_Johnny_Afterlife", {.displayName = "Johnny"}, true},
        {"Character.sw_johnny_replacer", {.displayName = "Rocker"}, false},
        {"Character.sw_main_quest", {.displayName = "Fixer", .questAffiliation = "MainQuest"}, true},
        {"Character.sw_side_quest", {.displayName = "Client", .questAffiliation = "SideQuest"}, true},
        {"Character.sw_minor_quest", {.displayName = "Stranger", .questAffiliation = "MinorQuest"}, true},
        {"Character.sw_street_story", {.displayName = "Witness", .questAffiliation = "StreetStory"}, true},
        {"Character.sw_quest_npc", {.displayName = "Guard", .quest = true}, true},
        {"Character.sw_vendor", {.displayName = "Dealer", .vendor = true}, true},
        {"Character.sw_civilian", {.displayName = "Neighbour", .affiliation = "Civilian"}, true},
        {"Character.sw_gang_quest", {.displayName = "Ganger", .affiliation = "Maelstrom", .questAffiliation = "MainQuest"}, false},
        {"Character.sw_android_quest", {.displayName = "Android", .npcType = "Android", .questAffiliation = "SideQuest"}, false},
        {"Character.sw_crowd_vendor", {.displayName = "Hawker", .crowd = true, .vendor = true}, false},  // a pedestrian, put away unnamed
        {"Character.sw_unaffiliated", {.displayName = "Passer-by"}, false},
    };
    SetKnob("vanilla_crowd", 1);  // keeps the pedestrians, so that only the named rules act
    std::vector<Engine::Handle<Engine::Entity>> placed;
    float x = 5;
    // The 17 characters stand at x = 8, 11 and so on to 56, well inside the sweep's reach, and
    // keep the order of the cases so that the index below pairs them.
    for (const auto& c : cases) placed.push_back(Place(c.record, c.facts, {x += 3, 10, 0, 1}));
    SyncTicks(1);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        EXPECT_EQ(PutAway(placed[i]), c.hidden) << c.record;
        std::string line = std::string("[quiet] hide npc ") + c.record + " name=" + c.facts.displayName;
        // Checked in both directions: a character that stays must not be logged as hidden either.
        EXPECT_EQ(Logged(line), c.hidden) << c.record;
    }
    EXPECT_EQ(Errors(), "");
}

TEST_F(QuietSweep, EachSweepSwitchesTheCrowdsPoliceOffFirst) {
    Object prevention = Engine::FindScriptableSystem(Engine::CName("PreventionSystem"));
    // Switched on first, so that the false below can come from the sweep alone.
    CallMethodVoid(prevention, "TogglePreventionCrowdSpawns", true);
    SyncTicks(1);
    EXPECT_FALSE(CallMethod<bool>(prevention, "AreCrowdSpawnsOn"));
}

TEST_F(QuietSweep, AHiddenCharacterLosesItsComponentsAndDropsThreeHundredMetres) {
    auto officer = Place("Character.sw_police_officer", {.displayName = "Officer", .police = true}, {20, 30, 4, 1});
    Engine::Handle<Engine::Component> part = Engine::MakeHandle<Engine::Component>();
    officer->AddComponent(part);
    SyncTicks(1);
    // Height alone changes, from 4 to -296; x and y are kept.
    EXPECT_EQ(officer->WorldPosition(), (Engine::Vector4{20, 30, -296, 1}));
    EXPECT_FALSE(part->isEnabled);
}

TEST_F(QuietSweep, WhatTheDynamicEntitySystemSpawnedAndWhatIsFarAwayIsNeverTouched) {
    // Both records are of kinds the sweep hides, so where an entity came from or how far away it
    // is must be what spares it.
    Engine::TweakDBID police = Engine::DescribePopulationRecord("Character.sw_police_officer", {.police = true});
    Engine::TweakDBID johnny = Engine::DescribePopulationRecord("Character.Silverhand", {.displayName = "Johnny Silverhand"});
    auto copy = Place("Character.Silverhand", {.displayName = "Johnny Silverhand"}, {3, 0, 0, 1}, "1000");
    Engine::EntityID spawned = CallGlobal<Engine::EntityID>("Vantorel.Tests.World.TestSpawnManaged", police, Engine::Vector4{4, 0, 0, 1});
    auto far = Engine::SpawnFromRecord(johnny, {151, 0, 0, 1}, {0, 0, 0, 1}, "");
    // This one and the one at 151 stand on either side of the 150 m limit.
    auto near = Engine::SpawnFromRecord(johnny, {149, 0, 0, 1}, {0, 0, 0, 1}, "");
    SyncTicks(1);
    EXPECT_FALSE(PutAway(copy));
    EXPECT_FALSE(PutAway(Engine::FindWorldEntity(spawned)));
    EXPECT_FALSE(PutAway(far));
    // Also proves that the sweep ran, without which the three checks above would pass for nothing.
    EXPECT_TRUE(PutAway(near));
    EXPECT_EQ(Errors(), "");
}

TEST_F(QuietSweep, LivingPedestriansOfTheCrowdOnFootArePutAwayUnlessTheGamesCrowdIsKept) {
    const PopulationRecord crowd{.displayName = "Citizen", .crowd = true};
    // The three pedestrians share one record and differ in state alone: walking, dead or seated in
    // a car.
    auto walking = Place("Character.sw_crowd", crowd, {5, 0, 0, 1});
    auto dead = Place("Character.sw_crowd", crowd, {6, 0, 0, 1});
    auto riding = Place("Character.sw_crowd", crowd, {7, 0, 0, 1});
    auto car = Place("Vehicle.sw_taxi", {.vehicle = true, .crowd = true}, {7, 3, 0, 1});
    static_cast<Engine::Puppet*>(dead.Get())->dead = true;
    // Brings the rider and the car into the world before the one is seated in the other.
    Engine::StepWorld(0.25f);
    ASSERT_TRUE(CallGlobal<bool>("Vantorel.Tests.World.TestSeatPassenger", Object(riding.Get()), Object(car.Get())));
    SetKnob("vanilla_crowd", 1);
    // Four quarter-second ticks cover a full second, so a sweep falls due within them. The kept
    // crowd is tested first, since a pedestrian already put away could not show it.
    SyncTicks(4);
    EXPECT_FALSE(PutAway(walking)) << "the game's crowd kept";
    SetKnob("vanilla_crowd", 0);
    SyncTicks(4);
    EXPECT_TRUE(PutAway(walking));
    EXPECT_FALSE(PutAway(dead));
    EXPECT_FALSE(PutAway(riding));
    // Pedestrians get no line of their own; they appear in the periodic count.
    EXPECT_FALSE(Logged("[quiet] hide npc Character.sw_crowd name=Citizen"));
}

TEST_F(QuietSweep, PoliceCarsGoAndTrafficCarsGoUnderTheServersTrafficButNeverThePlayersOwn) {
    RunFrames(1, 4.0);  // past the trim that followed the player's arrival
    const PopulationRecord policeCar{.vehicle = true, .affiliation = "NCPD", .crowd = true};
    const PopulationRecord traffic{.vehicle = true, .crowd = true};
    Engine::TweakDBID trafficRecord = Engine::DescribePopulationRecord("Vehicle.sw_traffic", traffic);
    auto patrol = Place("Vehicle.sw_police", policeCar, {10, 0, 0, 1});
    auto ownPolice = Place("Vehicle.sw_police_player", {.vehicle = true, .affiliation = "NCPD", .playerVehicle = true}, {12, 0, 0, 1});
    // Same record as the patrol car, so the player's seat is what makes the difference.
    auto seatPolice = Place("Vehicle.sw_police", policeCar, {14, 0, 0, 1});
    auto moving = Place("Vehicle.sw_traffic", traffic, {16, 0, 0, 1});
    auto parked = Place("Vehicle.sw_traffic", traffic, {18, 0, 0, 1});
    Engine::EntityID spawned = CallGlobal<Engine::EntityID>("Vantorel.Tests.World.TestSpawnManaged", trafficRecord, Engine::Vector4{20, 0, 0, 1});
    Engine::StepWorld(0.25f);
    Drive(moving);
    // The spawned car gets the traffic slot too, so that it qualifies for the trim and its origin
    // is what spares it; the parked car has no slot.
    Drive(Engine::FindWorldEntity(spawned));
    ASSERT_TRUE(SeatPlayer(seatPolice));

    SyncTicks(4);
    // Police cars go before any TRAFFIC message has arrived, while the moving car has to wait for
    // it.
    EXPECT_TRUE(PutAway(patrol));
    EXPECT_FALSE(PutAway(moving)) << "no server traffic, no trim";
    CallNetVoid("OnSyncPacket", Engine::String("TRAFFIC|1"));
    SyncTicks(4);
    EXPECT_TRUE(PutAway(moving));
    EXPECT_FALSE(PutAway(parked));
    EXPECT_FALSE(PutAway(ownPolice));
    EXPECT_FALSE(PutAway(seatPolice));
    EXPECT_FALSE(PutAway(Engine::FindWorldEntity(spawned)));
    EXPECT_EQ(Errors(), "");
}

TEST_F(QuietSweep, ItRunsOnceASecondAndReportsItsCountsEveryThirtySeconds) {
    const PopulationRecord crowd{.displayName = "Citizen", .crowd = true};
    // The first sweep runs at 0.25 s and starts both intervals: the next sweep is due at 1.25 s
    // and the first report at 30.25 s.
    SyncTicks(1);
    auto second = Place("Character.sw_crowd", crowd, {5, 0, 0, 1});
    SyncTicks(3);
    EXPECT_FALSE(PutAway(second)) << "0.75 s after the last sweep";
    SyncTicks(1);
    EXPECT_TRUE(PutAway(second));
    // Put away in the tick at 2.25 s, it makes the count 2 together with the pedestrian before it.
    Place("Character.sw_crowd", crowd, {6, 0, 0, 1});
    SyncTicks(27, 1.0);  // to 28.25 s; the first report is due at 30.25 s
    EXPECT_FALSE(Logged("[crowd] vanilla pedestrians put away in 30 s: 2"));
    SyncTicks(2, 1.0);
    EXPECT_TRUE(Logged("[crowd] vanilla pedestrians put away in 30 s: 2"));
    EXPECT_TRUE(Logged("[traffic] vanilla traffic cars put away in 30 s: 0"));
    // Runs to 60.25 s, the second report. The search covers the whole log, but the first report
    // said 2, so a line with 0 must be the new one.
    SyncTicks(30, 1.0);
    EXPECT_TRUE(Logged("[crowd] vanilla pedestrians put away in 30 s: 0")) << "counted from nothing again";
}

}  // namespace
}  // namespace SharedWorld
