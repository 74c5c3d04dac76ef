// The camera's keys: F5 on foot switches third person in the next frame and in a car is the
// vehicle camera's; Alt with the wheel or Page Up / Page Down zooms by 0.25 m within 1.5..4.0 m
// while third person is on.
#include <vector>

#include "platform/engine/vehicle_cameras.h"
#include "platform/engine/vehicle_seats.h"
#include "platform/engine/world.h"
#include "tests/thirdperson/third_person_fixture.h"

namespace ThirdPerson {
namespace {

class CameraKeys : public CameraScripts {
protected:
    void SetUp() override {
        CameraScripts::SetUp();
        SetKnob("tpp_cam_itp", 0);  // the plain wall check: with no wall the camera stands where wanted
    }

    // How far behind the eye the camera stands (the player looks north).
    float Behind() { return -CameraWorld().Y; }
};

TEST_F(CameraKeys, F5OnFootSwitchesThirdPersonInTheNextFrame) {
    Release(kF5);
    EXPECT_FALSE(Enabled());
    Frames(1);
    EXPECT_TRUE(Enabled());
    EXPECT_NEAR(Behind(), 2.5f, 1e-3);

    Press(kF5);
    Frames(1);
    EXPECT_TRUE(Enabled()) << "the release switches, not the press";
    Release(kF5);
    Frames(1);
    EXPECT_FALSE(Enabled());
    EXPECT_NEAR(Between(CameraLocal(), kRest), 0, 1e-4);
    EXPECT_EQ(Logs(), std::vector<std::string>{"first person (toggle)"});
}

TEST_F(CameraKeys, F5WhileDrivingSwitchesOnlyTheVehicleCamera) {
    Engine::Handle<Engine::Entity> car = SeatInCar();
    // The vehicle camera takes requests of a player in a seat.
    ASSERT_TRUE(Engine::SeatCharacter(Engine::Handle<Engine::Entity>(player_.Get()), car->entityId, Engine::CName("seat_front_left")));
    SetPlayerState("Vehicle", 1);
    Release(kF5);
    Frames(2);
    EXPECT_FALSE(Enabled());
    EXPECT_NEAR(Between(CameraLocal(), kRest), 0, 1e-4);
    EXPECT_EQ(Logs(), std::vector<std::string>{"F5 in a vehicle: left to the vehicle camera"});
    auto* vehicle = dynamic_cast<Engine::VehicleObject*>(car.Get());
    ASSERT_NE(vehicle, nullptr);
    EXPECT_EQ(Engine::ActivePerspective(*vehicle), Engine::CameraPerspective::TPPClose);
}

TEST_F(CameraKeys, AltWithTheWheelOrPageKeysZoomsWithinItsLimits) {
    struct Case {
        const char* name;
        bool alt;
        int32_t key;
        int times;
        float behind;
    };
    const Case cases[] = {
        {"wheel up", true, kWheelUp, 1, 2.25f},     {"Page Up", true, kPageUp, 2, 2.0f},
        {"wheel down", true, kWheelDown, 1, 2.75f}, {"Page Down", true, kPageDown, 3, 3.25f},
        {"in to the limit", true, kPageUp, 8, 1.5f}, {"out to the limit", true, kWheelDown, 8, 4.0f},
        {"without Alt", false, kPageUp, 2, 2.5f},
    };
    TurnOn();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Back to 2.5 m: in to the limit, then four steps out.
        Press(kAlt);
        for (int i = 0; i < 12; ++i) Tap(kPageUp);
        for (int i = 0; i < 4; ++i) Tap(kPageDown);
        Release(kAlt);
        if (c.alt) Press(kAlt);
        for (int i = 0; i < c.times; ++i) Tap(c.key);
        if (c.alt) Release(kAlt);
        Frames(1);
        EXPECT_NEAR(Behind(), c.behind, 1e-3);
    }
}

TEST_F(CameraKeys, ZoomKeysDoNothingWhileThirdPersonIsOff) {
    Press(kAlt);
    Tap(kPageDown);
    Tap(kPageDown);
    Release(kAlt);
    TurnOn();
    EXPECT_NEAR(Behind(), 2.5f, 1e-3);
}

}  // namespace
}  // namespace ThirdPerson
