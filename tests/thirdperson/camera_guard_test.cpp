// The guard of the first-person camera (every 5 s from the inventory tick): a camera left off
// its rest goes back, unless a screen or a view of ours has it moved on purpose; restoring
// third person puts the camera back at its base and the eye height to 0.
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/camera_system.h"
#include "tests/thirdperson/third_person_fixture.h"

namespace ThirdPerson {
namespace {

class CameraGuard : public CameraScripts {};

TEST_F(CameraGuard, ACameraOffItsRestIsResetOnlyWhereNothingMovesItOnPurpose) {
    struct Case {
        const char* name;
        float off;
        std::function<void()> setting;
        bool reset;
    };
    const Case cases[] = {
        {"0.03 m off", 0.03f, [] {}, true},
        {"0.01 m off", 0.01f, [] {}, false},
        {"on the character screen", 0.5f, [this] { SetScreens(true, true, false); }, false},
        {"in the showroom", 0.5f, [this] { SetScreens(true, false, true); }, false},
        {"in a car", 0.5f, [this] { SeatInCar(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Recording().Clear();
        c.setting();
        Engine::SetCameraLocalPosition({0, c.off, 0, 1});
        CallMethodVoid(System(), "GuardCamera");
        EXPECT_NEAR(CameraLocal().Y, c.reset ? 0 : c.off, 1e-5);
        std::vector<std::string> expected;
        if (c.reset) expected.push_back("guard: first-person camera was off its rest, reset");
        EXPECT_EQ(Logs(), expected);
        SetScreens(true, false, false);
        LeaveCar();
    }
}

TEST_F(CameraGuard, TheGuardLeavesThirdPersonAlone) {
    TurnOn();
    Frames(1);
    Engine::Vector4 placed = CameraLocal();
    ASSERT_GT(Between(placed, kRest), 1.5f);
    CallMethodVoid(System(), "GuardCamera");
    EXPECT_NEAR(Between(CameraLocal(), placed), 0, 1e-5);
}

TEST_F(CameraGuard, RestoreTakesTheCameraBackToItsBaseAndTheEyeHeightToZero) {
    struct Case {
        const char* name;
        float before;  // where an earlier view left the camera
        float base;
    };
    // A camera within 0.02 m of its rest is its base; beyond that the rest is.
    const Case cases[] = {{"at rest", 0, 0}, {"0.015 m off", 0.015f, 0.015f}, {"0.3 m off", 0.3f, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::SetCameraLocalPosition({0, c.before, 0, 1});
        TurnOn();
        Frames(1);
        ASSERT_NEAR(Eye(), kEye, 1e-4);
        CallMethodVoid(System(), "Disable", Engine::String("test"));
        EXPECT_NEAR(CameraLocal().Y, c.base, 1e-5);
        EXPECT_NEAR(CameraLocal().X, 0, 1e-5);
        EXPECT_EQ(Eye(), 0);
    }
}

}  // namespace
}  // namespace ThirdPerson
