// The unlock rule as the bundle runs it for doors that attach locked: floor on both sides opens
// them, a void keeps them locked through the four rechecks 3 s and then 4 s apart, and a floor
// that streams in before the last recheck opens the door then.
#include <string>
#include <vector>

#include "platform/engine/box_world.h"
#include "platform/engine/doors.h"
#include "platform/engine/game_world.h"
#include "tests/sharedworld/doors_fixture.h"

namespace SharedWorld {
namespace {

using Engine::DoorType;

class DoorUnlock : public DoorsScripts {
protected:
    void SetUp() override {
        DoorsScripts::SetUp();
        ScriptFace::TakeOverRunLater();
        Load(true);
        Engine::SpawnLocalPlayer(kPlayer, {0, 0, 0, 1});
        ClearEngineCalls();
    }

    // A static slab whose top is at z = 0, under the point.
    static void FloorAt(float x, float y) { Engine::AddWorldBox(Engine::CName("Static"), {{x, y, -0.25f, 1}, {1, 1, 0.25f, 0}, {0, 0, 0}}); }

    std::vector<std::string> InteriorLogs() {
        std::vector<std::string> lines;
        for (const nlohmann::json& args : EngineCallsOf("LogChannel")) {
            if (args[0] == "VantorelInteriors") lines.push_back(args[1].get<std::string>());
        }
        ClearEngineCalls();
        return lines;
    }
    static bool Locked(const Engine::Handle<Engine::Entity>& door) { return Engine::DoorStateOf(*door.Get())->locked; }
};

TEST_F(DoorUnlock, ALockedDoorAboveAVoidStaysLockedThroughItsFourRechecks) {
    // Floor in front of the door only: 1.5 m along +Y (the door's forward at yaw 0), none behind.
    FloorAt(0, 1.5f);
    Engine::Handle<Engine::Entity> door = Engine::PlaceDoor({0x2000001}, {0, 0, 0, 1}, 0, {.type = DoorType::Manual, .locked = true});
    const std::string kept = "door Door kept locked: no floor behind";
    EXPECT_EQ(InteriorLogs(), std::vector<std::string>{kept});
    std::vector<float> delays;
    for (int check = 0; check < 6; ++check) {
        for (float delay : ScriptFace::QueuedLaterDelays()) delays.push_back(delay);
        ScriptFace::RunQueuedLater();
    }
    EXPECT_EQ(delays, (std::vector<float>{3, 4, 4, 4}));
    EXPECT_EQ(InteriorLogs(), std::vector<std::string>(4, kept));
    EXPECT_TRUE(Locked(door));
    EXPECT_EQ(Errors(), "");
}

TEST_F(DoorUnlock, AFloorThatStreamsInBeforeARecheckOpensTheDoorThen) {
    Engine::Handle<Engine::Entity> door =
        Engine::PlaceDoor({0x2000001}, {0, 0, 0, 1}, 0, {.type = DoorType::Manual, .locked = true, .sealed = true});
    ScriptFace::RunQueuedLater();
    EXPECT_TRUE(Locked(door)) << "the first recheck";
    FloorAt(0, 1.5f);
    FloorAt(0, -1.5f);
    InteriorLogs();
    ScriptFace::RunQueuedLater();
    EXPECT_EQ(InteriorLogs(), std::vector<std::string>{"door Door locked 1 sealed 1 -> unlocked"});
    EXPECT_EQ(Engine::DoorStateOf(*door.Get()), (Engine::DoorState{}));
    EXPECT_TRUE(ScriptFace::QueuedLaterDelays().empty()) << "no more rechecks";
    EXPECT_EQ(Errors(), "");
}

}  // namespace
}  // namespace SharedWorld
