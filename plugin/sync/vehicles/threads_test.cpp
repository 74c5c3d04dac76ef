// The car code on the game thread while the engine's physics and camera threads take their step of
// each frame beside it, as in the game: followed cars, the passenger camera's detour asked by the
// camera thread while the scripts seat and unseat the player, props broken here and by the server
// while the physics thread runs the destruction detour. Run under the sanitizers, a fault in the
// shared state shows as a report; the outcomes are checked exactly where the threads' order cannot
// change them.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/engine/camera_thread.h"
#include "platform/engine/physical_destruction.h"
#include "platform/engine/physics_thread.h"
#include "platform/engine/vehicle_camera.h"
#include "platform/engine/world.h"
#include "plugin/sync/common/sync_state.h"
#include "plugin/sync/destruction/world_destruction.h"
#include "plugin/sync/vehicles/effects.h"
#include "plugin/sync/vehicles/passenger_camera.h"
#include "plugin/sync/vehicles/remote_vehicles.h"
#include "plugin/sync/vehicles/test_fixture.h"
#include "tests/support/in_process_loader.h"

namespace Vantorel {
namespace {

constexpr float kFrame = 1.0f / 60;
constexpr int kFrames = 600;
constexpr uint64_t kFirstProp = 0x2000000;
constexpr int kProps = 40;  // the first half breaks here, the second half by the server's word
constexpr uint64_t kCars[] = {2000, 2001};

class VehicleThreadsTest : public Testing::VehicleTest {
protected:
    void SetUp() override {
        TestSupport::UseInProcessLoader();  // before the session's own log sink
        VehicleTest::SetUp();
        ResetWorldDestruction();
        ResetPassengerCamera();
        SetWorldDestructionGame(&System());
        UseOptions("vehicles=v2\n");
        Sync().clock.offsetReady = true;
        Sync().clock.offsetMs = 0;
        Engine::SetLocalPlayerPassenger(true);  // the engine alone forbids the outside camera
        start_ = ServerNow(Sync().clock);
    }
    void TearDown() override {
        physics_.Finish();
        camera_.Finish();
        ResetWorldDestruction();
        ResetPassengerCamera();
        Engine::SetLocalPlayerPassenger(false);
        VehicleTest::TearDown();
    }

    // The server's history of a car driving along x at 10 m/s from the test's start, lane by lane,
    // up to now.
    void Drive(uint64_t netId) {
        RemoteVehicleState& state = Sync().vehicles[Engine::EntityID{netId + 5000}];
        double now = ServerNow(Sync().clock);
        state.history.clear();
        for (double t = now - 0.4; t <= now + 1e-9; t += 0.04) {
            VehicleSnapshot s;
            s.time = t;
            s.x = 10 * static_cast<float>(t - start_);
            s.y = 10 * static_cast<float>(netId - kCars[0]);
            s.vx = 10;
            s.rpm = 2500;
            state.history.push_back(s);
        }
    }

    static bool SeatedAt(int frame) { return frame / 10 % 2 == 1; }

    double start_ = 0;
    Engine::PhysicsThread physics_;
    Engine::CameraThread camera_;
};

TEST_F(VehicleThreadsTest, CarsCameraAndDestructionKeepTheirWorkWhileTheEngineThreadsRun) {
    for (uint64_t netId : kCars) PlaceCar(netId, {0, 10.0f * static_cast<float>(netId - kCars[0]), 0, 1});
    std::vector<Engine::PhysicalDestructionComponent*> props;
    for (int i = 0; i < kProps; ++i) {
        Engine::Handle<Engine::Entity> prop =
            Engine::AddWorldEntity(Engine::EntityID{kFirstProp + i}, {static_cast<float>(i), -20, 0, 1});
        props.push_back(Engine::AddPhysicalDestruction(*prop.Get(), "glass_pane"));
    }
    std::set<std::string> reports;
    int reportCount = 0;
    auto poll = [&] {
        for (std::string text = PollWorldDestruction(); !text.empty(); text = PollWorldDestruction()) {
            reports.insert(text.substr(0, text.find('|')));
            ++reportCount;
        }
    };
    int mustAllow = 0, mayAllow = 0;
    for (int frame = 0; frame < kFrames; ++frame) {
        // The game thread's frame, beside the threads' step of the frame before.
        Win::AdvanceSteadyClock(static_cast<int64_t>(kFrame * 1e9));
        SetPassengerCameraSeated(SeatedAt(frame));
        UpdatePassengerCamera();
        UpdateWorldDestructionHook();
        for (uint64_t netId : kCars) Drive(netId);
        UpdateRemoteVehicles(System(), kFrame);
        int prop = frame / 10;
        if (frame % 10 == 0 && prop < kProps / 2) props[prop]->RequestFracture(2);  // a hit
        if (frame % 10 == 5 && prop < kProps / 2) {
            std::string id = std::to_string(kFirstProp + kProps / 2 + prop);
            EXPECT_EQ(ApplyWorldDestruction(id, "glass_pane", 2, static_cast<float>(kProps / 2 + prop), -20, 0), 1) << id;
        }
        poll();
        // The world's step, then the threads take theirs of it: each frame's own, run while the next
        // frame's work goes on.
        physics_.Finish();
        camera_.Finish();
        Engine::StepWorld(kFrame);
        physics_.Step(kFrame);
        camera_.Frame();
        // The camera frame runs while the next frame may change the seat: only an unchanged seat decides it.
        if (frame + 1 < kFrames && SeatedAt(frame) == SeatedAt(frame + 1)) {
            mustAllow += SeatedAt(frame);
        } else {
            ++mayAllow;
        }
    }
    camera_.Finish();
    physics_.Finish();
    poll();

    EXPECT_EQ(camera_.Frames(), static_cast<uint64_t>(kFrames));
    EXPECT_GE(camera_.OutsideAllowed(), static_cast<uint64_t>(mustAllow));
    EXPECT_LE(camera_.OutsideAllowed(), static_cast<uint64_t>(mustAllow + mayAllow));
    EXPECT_EQ(Count("[passengercam] the outside camera is allowed for the passenger seat"), 1);

    std::set<std::string> local;
    for (int i = 0; i < kProps / 2; ++i) local.insert(std::to_string(kFirstProp + i));
    EXPECT_EQ(reports, local) << "each local break reported, no echo of the server's";
    EXPECT_EQ(reportCount, kProps / 2) << "and each once";
    for (int i = 0; i < kProps; ++i) EXPECT_TRUE(props[i]->Fractured()) << i;

    double shown = ServerNow(Sync().clock) - start_ - Sync().vehicles[Engine::EntityID{kCars[0] + 5000}].renderDelay;
    for (uint64_t netId : kCars) {
        Engine::Handle<Engine::Entity> car = Engine::FindWorldEntity(Engine::EntityID{netId + 5000});
        ASSERT_TRUE(car) << netId;
        EXPECT_NEAR(car->WorldPosition().X, 10 * shown, 1.5) << netId << ": followed all along";
    }
}

}  // namespace
}  // namespace Vantorel
