// The seated player's keys: F5 cycles the car camera through its perspectives and falls back to
// the own car view when the car has no camera manager or the game keeps the first-person view, Q
// as a passenger cycles it when the game did not, and J asks the server for a seat; none while
// the page holds the focus.
#include <string>
#include <vector>

#include "platform/engine/game_world.h"
#include "platform/engine/input_callbacks.h"
#include "platform/engine/status_effects.h"
#include "platform/engine/vehicle_cameras.h"
#include "platform/engine/world.h"
#include "tests/sharedworld/world_vehicles_fixture.h"

namespace SharedWorld {
namespace {

constexpr int32_t kF5 = 116;
constexpr int32_t kQ = 81;
constexpr int32_t kJ = 74;

class WorldVehicleKeys : public WorldVehicles {
protected:
    void SetUp() override {
        WorldVehicles::SetUp();
        Program("VantorelUI_IsFocused", ScriptVM::Answer::Value(false));
        ClockTimers();
        car_ = SpawnCar("150");
        CarLine("150", 0, "owned");
        Seat(car_, "seat_back_left");
        Recording().Clear();
    }

    // The key goes down and up, and a frame raises the player's request.
    void Press(int32_t key) {
        Engine::RaiseKeyInput(key, true);
        Engine::RaiseKeyInput(key, false);
        Frames(1, 0.016);
    }

    Engine::CameraPerspective Perspective() { return Engine::ActivePerspective(*dynamic_cast<Engine::VehicleObject*>(car_.Get())); }

    Engine::Handle<Engine::Entity> car_;
};

TEST_F(WorldVehicleKeys, F5CyclesTheCarCameraThroughItsPerspectives) {
    using P = Engine::CameraPerspective;
    std::vector<P> seen;
    for (int i = 0; i < 5; ++i) {
        Press(kF5);
        seen.push_back(Perspective());
    }
    EXPECT_EQ(seen, (std::vector<P>{P::TPPClose, P::TPPMedium, P::TPPFar, P::FPP, P::TPPClose}));
    Frames(40, 0.016);
    EXPECT_TRUE(Notes().empty());
}

TEST_F(WorldVehicleKeys, F5FallsBackToTheOwnCarViewWhenTheGameCannotSwitch) {
    struct Case {
        const char* name;
        const char* tag;        // a status effect of the player's; "" for none
        bool cameraManager;
        const char* log;        // "" for none
    };
    const std::vector<Case> cases = {
        {"a blocking status effect", "VehicleFPP", true, "[wv] the car's camera stayed in first person (status effect VehicleFPP), the own car view is on"},
        {"combat", "VehicleCombatNoInterruptions", true, "(status effect VehicleCombatNoInterruptions)"},
        {"no camera manager", "", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::SetStatusEffectTag(Engine::LocalPlayer()->entityId, Engine::CName(c.tag), *c.tag != 0);
        Engine::SetCarCameraManager(*dynamic_cast<Engine::VehicleObject*>(car_.Get()), c.cameraManager);
        Recording().Clear();
        Press(kF5);
        Frames(40, 0.016);
        EXPECT_EQ(Notes(), (std::vector<std::string>{"car view on"}));
        EXPECT_EQ(Perspective(), Engine::CameraPerspective::FPP);
        EXPECT_EQ(*c.log != 0 && HasLog(c.log), *c.log != 0);
        Engine::SetStatusEffectTag(Engine::LocalPlayer()->entityId, Engine::CName(c.tag), false);
        Engine::SetCarCameraManager(*dynamic_cast<Engine::VehicleObject*>(car_.Get()), true);
    }
}

TEST_F(WorldVehicleKeys, TheThirdPersonCameraMayTakeF5) {
    CallGlobalVoid("Vantorel.Tests.ThirdPerson.TestThirdPersonTakesKey", true);
    Press(kF5);
    Frames(40, 0.016);
    EXPECT_EQ(Perspective(), Engine::CameraPerspective::FPP);
    EXPECT_TRUE(Notes().empty());
}

TEST_F(WorldVehicleKeys, QAsAPassengerCyclesWhenTheGameLeftTheViewAndEndsTheOwnView) {
    Press(kQ);
    Frames(60, 0.016);
    EXPECT_EQ(Perspective(), Engine::CameraPerspective::TPPClose);
    EXPECT_TRUE(Notes().empty());

    Engine::SetCarCameraManager(*dynamic_cast<Engine::VehicleObject*>(car_.Get()), false);
    Press(kF5);
    Recording().Clear();
    Press(kQ);
    Frames(30, 0.016);
    EXPECT_EQ(Notes(), (std::vector<std::string>{"car view off"}));
}

TEST_F(WorldVehicleKeys, JAsksForASeatAndNoKeyCountsWhileThePageHasTheFocus) {
    CallMethodVoid(Cars(), "PutOut", Engine::String(""));
    Frames(1, 0.016);
    Recording().Clear();
    Program("VantorelUI_IsFocused", ScriptVM::Answer::Value(true));
    Press(kJ);
    EXPECT_TRUE(Sent().empty());
    Program("VantorelUI_IsFocused", ScriptVM::Answer::Value(false));
    Press(kJ);
    EXPECT_EQ(Sent(), (std::vector<std::string>{"/wv_seat 150"}));
}

}  // namespace
}  // namespace SharedWorld
