/*
 * Runs the passenger camera against a simulated camera thread, with an in-process loader to attach
 * the detour. What a test sees depends on three inputs: the engine's passenger state, the seat
 * reported by SetPassengerCameraSeated and the option read by UpdatePassengerCamera. A camera
 * frame marks the use, and the update after it writes the log line, so tests alternate the two.
 */
#include "plugin/sync/vehicles/passenger_camera.h"

#include <gtest/gtest.h>


#include "platform/engine/address_table.h"
#include "platform/engine/build_bytes.h"
#include "platform/engine/camera_thread.h"
#include "platform/engine/code_stub.h"
#include "platform/engine/vehicle_camera.h"
#include "plugin/sync/vehicles/effects.h"
#include "plugin/sync/vehicles/test_fixture.h"
#include "tests/support/in_process_loader.h"

namespace Vantorel {
namespace {

class PassengerCameraTest : public Testing::VehicleTest {
protected:
    void SetUp() override {
        TestSupport::UseInProcessLoader();  // before the session's own log sink
        VehicleTest::SetUp();
        // The camera state is one static for the whole process, so a hook or log flag from an
        // earlier test would otherwise carry over.
        ResetPassengerCamera();
    }
    void TearDown() override {
        ResetPassengerCamera();
        Engine::SetLocalPlayerPassenger(false);
        VehicleTest::TearDown();
    }
    // What the engine's camera thread is told in one camera frame.
    bool CameraThreadAsks() {
        // The thread keeps a running count of allowed frames; a rise over this one frame means
        // yes.
        uint64_t allowed = camera_.OutsideAllowed();
        camera_.Frame();
        camera_.Finish();
        return camera_.OutsideAllowed() > allowed;
    }

    Engine::CameraThread camera_;
};

TEST_F(PassengerCameraTest, ASeatedPassengerMayUseTheOutsideCamera) {
    Engine::SetLocalPlayerPassenger(true);
    SetPassengerCameraSeated(true);
    EXPECT_FALSE(CameraThreadAsks()) << "the engine forbids it before the hook";

    UpdatePassengerCamera();
    EXPECT_EQ(Count("[passengercam] hook attached"), 1);
    EXPECT_TRUE(CameraThreadAsks());
    // The line appears only now, because the frame before it set the flag that this update
    // collects.
    UpdatePassengerCamera();
    EXPECT_EQ(Count("[passengercam] the outside camera is allowed for the passenger seat"), 1);

    SetPassengerCameraSeated(false);
    EXPECT_FALSE(CameraThreadAsks()) << "not seated by the scripts";
    SetPassengerCameraSeated(true);
    EXPECT_TRUE(CameraThreadAsks());
    UpdatePassengerCamera();
    EXPECT_EQ(Count("[passengercam] the outside camera is allowed"), 1) << "once per process";
    EXPECT_EQ(Count("[passengercam] hook"), 1) << "installed once";
}

TEST_F(PassengerCameraTest, TheEnginesOwnAnswerStandsWhereItAllows) {
    UpdatePassengerCamera();
    // No passenger is set, so the engine's own check agrees; the detour returns that answer
    // without marking a use.
    EXPECT_TRUE(CameraThreadAsks()) << "a driver";
    UpdatePassengerCamera();
    EXPECT_EQ(Count("[passengercam] the outside camera is allowed"), 0) << "the detour allowed nothing itself";
}

TEST_F(PassengerCameraTest, TheOptionSwitchesTheCameraFrameByFrame) {
    Engine::SetLocalPlayerPassenger(true);
    SetPassengerCameraSeated(true);
    UseOptions("passenger_cam=0\n");
    UpdatePassengerCamera();
    EXPECT_FALSE(CameraThreadAsks());
    // An update with the option off does not use up the single install attempt, so switching it on
    // later still attaches.
    EXPECT_EQ(Count("[passengercam] hook"), 0) << "not installed while off";

    UseOptions("passenger_cam=1\n");
    UpdatePassengerCamera();
    EXPECT_TRUE(CameraThreadAsks());
    UseOptions("passenger_cam=0.4\n");
    UpdatePassengerCamera();
    EXPECT_FALSE(CameraThreadAsks()) << "at most 0.5 is off";
}

TEST_F(PassengerCameraTest, AnotherGameBuildLeavesTheCameraAsTheEngineDecidesWithOneWarning) {
    Engine::BuildBytes decision = Engine::StubLeadingBytes(Engine::kCameraDecisionAddressId);
    // The decision matches but the check has no entry, and one missing function is enough to
    // refuse the hook.
    Engine::SetExpectedBuildBytes({{Engine::kCameraDecisionAddressId, {decision.begin(), decision.end()}}});
    Engine::SetLocalPlayerPassenger(true);
    SetPassengerCameraSeated(true);
    // Three frames give one warning because the attempt is made once.
    for (int frame = 0; frame < 3; ++frame) UpdatePassengerCamera();
    EXPECT_FALSE(CameraThreadAsks());
    EXPECT_EQ(Count("[passengercam] hook not installed: the functions do not match this game build"), 1);
}

}  // namespace
}  // namespace Vantorel
