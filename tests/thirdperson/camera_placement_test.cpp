// Where the camera goes: behind and beside the head, pulled in by a wall at once and let out
// slowly, moved out for a zoomed field of view, reset when it lost its frame, and the pose
// view's fixed side looking at the body.
#include <cmath>
#include <string>
#include <vector>

#include "platform/engine/box_world.h"
#include "platform/engine/camera_system.h"
#include "platform/engine/game_instance.h"
#include "platform/engine/type_system.h"
#include "platform/engine/world.h"
#include "tests/thirdperson/third_person_fixture.h"

namespace ThirdPerson {
namespace {

const Engine::Vector4 kPivot{0, 0, kEye, 1};
// Behind by 2.5 m, 0.5 m to the right and 0.2 m up, looking north.
const Engine::Vector4 kWanted{0.5f, -2.5f, kEye + 0.2f, 1};

class CameraPlacement : public CameraScripts {
protected:
    // A wall across the view, its near face `near` metres south of the player.
    void WallBehind(const char* group, float near) {
        Engine::AddWorldBox(Engine::CName(group), {{0, -near - 0.1f, 1.5f, 1}, {5, 0.1f, 5, 0}, {0, 0, 0}});
    }
    float FromPivot() { return Between(CameraWorld(), kPivot); }
};

TEST_F(CameraPlacement, AWallBehindPullsTheCameraInAtOnceAndLetsItOutSlowly) {
    const float full = Between(kPivot, kWanted);
    const float south = 2.5f / full;  // the share of the view's length that runs south
    const float east = 0.5f / full;
    // The smooth check's rays run beside the centre, 0.22 m across the view: the one that
    // starts nearest the wall finds it first.
    const float nearest = 0.22f * east / std::hypot(east, south);
    const float free = (1.0f - nearest) / south;
    const float centreFree = 1.0f / south;
    struct Case {
        const char* name;
        float itp;
        const char* group;
        float clear;    // the camera's length with no wall
        float pulled;   // with the wall
        float oneStep;  // a frame of 0.1 s after the wall went
    };
    const float plainIn = (centreFree - 0.3f) / full;
    const Case cases[] = {
        {"smooth", 1, "Collider", full - 0.14f, free - 0.14f, free - 0.14f + 0.35f},
        {"smooth, a player blocker", 1, "PlayerBlocker", full - 0.14f, free - 0.14f, free - 0.14f + 0.35f},
        {"smooth, static geometry does not count", 1, "Static", full - 0.14f, full - 0.14f, full - 0.14f},
        {"plain", 0, "Static", full, plainIn * full, (plainIn + (1 - plainIn) * 0.1f) * full},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetKnob("tpp_cam_itp", c.itp);
        TurnOn();
        EXPECT_NEAR(FromPivot(), c.clear, 1e-3);
        WallBehind(c.group, 1.0f);
        Frames(1);
        EXPECT_NEAR(FromPivot(), c.pulled, 1e-3);
        Engine::ClearWorldBoxes();
        Frames(1, 0.1);
        EXPECT_NEAR(FromPivot(), c.oneStep, 1e-3);
        Frames(120, 0.1);
        EXPECT_NEAR(FromPivot(), c.clear, 1e-3);
        CallMethodVoid(System(), "Disable", Engine::String("test"));
    }
}

TEST_F(CameraPlacement, AZoomedFieldOfViewMovesTheCameraOutUpToThreeTimes) {
    SetKnob("tpp_cam_itp", 0);
    TurnOn();
    struct Case {
        float fov;
        float growth;
    };
    const float half = 40 * 3.14159265f / 180;
    const Case cases[] = {{80, 1}, {79.6f, 1}, {60, std::tan(half) / std::tan(half * 0.75f)}, {40, std::tan(half) / std::tan(half * 0.5f)},
                          {10, 3}, {80, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fov);
        Engine::SetCameraFieldOfView(c.fov);
        Frames(1);
        EXPECT_NEAR(-CameraWorld().Y, 2.5f * c.growth, 1e-3);
        EXPECT_NEAR(CameraWorld().X, 0.5f * c.growth, 1e-3);
        EXPECT_NEAR(CameraWorld().Z, kEye + 0.2f * c.growth, 1e-3);
    }
}

TEST_F(CameraPlacement, ACameraThatLostItsFrameGoesBackToItsBase) {
    SetKnob("tpp_cam_itp", 0);
    struct Case {
        bool car;
        float jump;
        bool reset;
    };
    const Case cases[] = {{false, 5.9f, false}, {false, 6.1f, true}, {true, 13.9f, false}, {true, 14.1f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.car ? "car view, " : "on foot, ") + std::to_string(c.jump));
        Engine::Handle<Engine::Entity> car;
        if (c.car) {
            car = SeatInCar();
            CallMethodVoid(System(), "SetCarView", true);
        } else {
            TurnOn();
        }
        Frames(2);
        Engine::Vector4 before = CameraLocal();
        ASSERT_GT(Between(before, kRest), 2.0f);
        // The body (or the car) jumps north; the host's camera has not followed yet.
        Engine::Handle<Engine::Entity> moved = c.car ? car : Engine::Handle<Engine::Entity>(player_.Get());
        Engine::Vector4 at = moved->WorldPosition();
        moved->SetWorldPosition({at.X, at.Y + c.jump, at.Z, 1});
        Frames(1);
        if (c.reset) {
            EXPECT_NEAR(Between(CameraLocal(), kRest), 0, 1e-4);
        } else {
            EXPECT_NEAR(CameraLocal().Y - before.Y, c.jump, 1e-3);
        }
        CallMethodVoid(System(), "SetCarView", false);
        CallMethodVoid(System(), "Disable", Engine::String("test"));
        LeaveCar();
        PlayerAt({0, 0, 0, 1});
        Frames(1);
    }
}

TEST_F(CameraPlacement, ThePoseViewLooksAtTheBodyFromTheFixedSide) {
    SetKnob("tpp_cam_itp", 0);
    TurnOn();
    Recording().Clear();
    CallMethodVoid(System(), "SetPoseView", true, 90.0f);
    Frames(1);
    // Heading 90 looks west: the camera stands east of the body, 0.28 of its 2.7 m above the
    // pivot, which is 0.35 m below the standing head.
    const float pivot = kEye - 0.35f;
    EXPECT_NEAR(CameraWorld().X, 0.96f * 2.7f, 1e-3);
    EXPECT_NEAR(CameraWorld().Y, 0, 1e-3);
    EXPECT_NEAR(CameraWorld().Z, pivot + 0.28f * 2.7f + 0.2f, 1e-3);
    Engine::Handle<Engine::IGameSystem> cameras =
        Engine::CurrentGameInstance()->GetSystem(Engine::TypeSystem::Get().GetClass("gameCameraSystem"));
    Engine::Vector4 forward = CallMethod<Engine::Vector4>(Engine::Handle<Engine::IScriptable>(cameras.Get()), "GetActiveCameraForward");
    Engine::Vector4 toBody{-CameraWorld().X, -CameraWorld().Y, pivot + 0.1f - CameraWorld().Z, 0};
    float length = Between(toBody, {0, 0, 0, 0});
    EXPECT_NEAR(forward.X, toBody.X / length, 1e-3);
    EXPECT_NEAR(forward.Z, toBody.Z / length, 1e-3);
    EXPECT_EQ(DoubleNotes(), (std::vector<std::string>{"double removed", "double made for the pose view"}));

    CallMethodVoid(System(), "SetPoseView", false, 0.0f);
    Frames(1);
    EXPECT_NEAR(CameraWorld().Y, -2.5f, 1e-3);
    forward = CallMethod<Engine::Vector4>(Engine::Handle<Engine::IScriptable>(cameras.Get()), "GetActiveCameraForward");
    EXPECT_NEAR(forward.Y, 1, 1e-4) << "the view turns back with the pose view";
}

}  // namespace
}  // namespace ThirdPerson
