// The preview camera: where it stands and looks for a known figure pose, carried through the
// parent frame into the first-person camera's local transform, and the calibration keys.
#include <cmath>
#include <string>

#include "platform/engine/camera_system.h"
#include "platform/engine/game_instance.h"
#include "platform/engine/type_system.h"
#include "tests/characters/stage_fixture.h"

namespace Characters {
namespace {

using Engine::String;
using Engine::Vector4;

constexpr float kPi = 3.14159265f;

// Holds one preview camera script object per test. The tests write it through script calls but
// read the result from the engine's own camera, so a value that is stored and not carried into the
// view shows up as a failure.
class PreviewCamera : public StageSuite {
protected:
    void SetUp() override {
        StageSuite::SetUp();
        camera_ =
            Bundle().CallStatic<Object>("Vantorel.Characters.VantorelPreviewCamera", "FirstUse");
    }
    std::string Text() { return Bundle().CallMethod<String>(camera_, "Text").c_str(); }
    // Gives the key code to the script and hands back its answer: true means the camera took the
    // key, false that it is left to others.
    bool Key(int32_t key) {
        return Bundle().CallGlobal<bool>("Vantorel.Tests.Stage.TestCalibrate", camera_, key);
    }
    // Asks the running game's camera system, found by class name, for the world direction after
    // the parent frame has been applied, instead of reading anything from camera_.
    Vector4 Forward() {
        Engine::Handle<Engine::IGameSystem> cameras = Engine::CurrentGameInstance()->GetSystem(
            Engine::TypeSystem::Get().GetClass("gameCameraSystem"));
        return Bundle().CallMethod<Vector4>(Object(cameras.Get()), "GetActiveCameraForward");
    }

    Object camera_;
};

// W is left out of the length and comes back as 0. The vector must not have zero length; both uses
// below span at least the row's distance, 2 m or more.
Vector4 Normalised(Vector4 v) {
    float length = std::sqrt(v.X * v.X + v.Y * v.Y + v.Z * v.Z);
    return {v.X / length, v.Y / length, v.Z / length, 0};
}

// The expected place and direction are worked out in world space from the figure alone. The host
// camera's place and forward do not enter them, so a placement that forgets to undo the parent
// frame fails in the rows where the host is moved or turned.
TEST_F(PreviewCamera, TheCameraStandsAheadOfTheFigureAndLooksAtItThroughAnyParentFrame) {
    struct Case {
        const char* name;
        Vector4 hostAt;
        Vector4 hostForward;
        float distance, height, yaw, pitch;
        // In degrees: 0 faces +Y and positive turns towards -X, so 90 faces -X.
        float figureHeading;
    };
    const Case cases[] = {
        {"first use, host level north", {0, 0, 1.7f, 1}, {0, 1, 0, 0}, 3.6f, -0.3f, 0, 0, 90},
        {"first use, host turned and looking up",
         {2, -3, 1.7f, 1},
         {1, 1, 0.5f, 0},
         3.6f,
         -0.3f,
         0,
         0,
         90},
        {"yawed, pitched and nearer",
         {2, -3, 1.7f, 1},
         {-1, 0.3f, -0.4f, 0},
         2.0f,
         0.2f,
         15,
         10,
         200},
        {"yawed the other way, pitched down",
         {0, 0, 1.7f, 1},
         {0, 1, 0, 0},
         4.5f,
         -0.1f,
         -30,
         -15,
         0},
    };
    const Vector4 figure{10, 20, 5, 1};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::SetCameraPosition(c.hostAt);
        Engine::SetCameraForward(c.hostForward);
        // The values go in before the placement call, which is given just the figure's place and
        // heading and must take the rest from the camera object.
        Bundle().CallGlobalVoid("Vantorel.Tests.Stage.TestCameraValues", camera_, c.distance,
                                c.height, c.yaw, c.pitch);
        Bundle().CallGlobalVoid("Vantorel.Tests.Stage.TestPlaceCamera", camera_, figure,
                                c.figureHeading);

        const float a = c.figureHeading * kPi / 180;
        // The camera stands ahead of the figure along its heading, with its height counted from
        // 1.6 m above the feet. First row: heading 90 and distance 3.6 give (10 - 3.6, 20, 5 + 1.6
        // - 0.3) = (6.4, 20, 6.3).
        const Vector4 wanted{figure.X - std::sin(a) * c.distance,
                             figure.Y + std::cos(a) * c.distance, figure.Z + 1.6f + c.height, 1};
        Vector4 at = Engine::CameraWorldPosition();
        EXPECT_NEAR(at.X, wanted.X, 1e-3);
        EXPECT_NEAR(at.Y, wanted.Y, 1e-3);
        EXPECT_NEAR(at.Z, wanted.Z, 1e-3);

        // The way back to the figure, turned by the yaw offset (positive turns towards -X of +Y).
        const Vector4 back = Normalised({figure.X - wanted.X, figure.Y - wanted.Y, 0, 0});
        const float y = c.yaw * kPi / 180;
        const Vector4 way{back.X * std::cos(y) - back.Y * std::sin(y),
                          back.X * std::sin(y) + back.Y * std::cos(y), 0, 0};
        // The point looked at lies the same distance away on the level, 1 m above the figure's
        // feet, raised or lowered by the pitch. In the first row that is (10, 20, 6.0), seen from
        // a height of 6.3, so the view drops 0.3 m over 3.6 m even at pitch 0.
        const Vector4 look{wanted.X + way.X * c.distance, wanted.Y + way.Y * c.distance,
                           figure.Z + 1.0f + c.distance * std::tan(c.pitch * kPi / 180), 1};
        const Vector4 expected =
            Normalised({look.X - wanted.X, look.Y - wanted.Y, look.Z - wanted.Z, 0});
        Vector4 forward = Forward();
        EXPECT_NEAR(forward.X, expected.X, 1e-3);
        EXPECT_NEAR(forward.Y, expected.Y, 1e-3);
        EXPECT_NEAR(forward.Z, expected.Z, 1e-3);

        // World up: the camera's right stays level and its up points upwards.
        EXPECT_NEAR(Bundle().CallGlobal<Vector4>("Vantorel.Tests.Stage.TestCameraRight").Z, 0, 1e-3)
            << "no roll";
        EXPECT_GT(Bundle().CallGlobal<Vector4>("Vantorel.Tests.Stage.TestCameraUp").Z, 0.5f);
    }
}

TEST_F(PreviewCamera, CalibrationKeysChangeTheirValueAndOthersAreNotTaken) {
    EXPECT_EQ(Text(), "distance=3.60 height=-0.30 yaw=0.0 pitch=0.0") << "first use";
    struct Press {
        const char* name;
        int32_t key;
        bool taken;
        const char* after;
    };
    // The rows build on each other: each starts from the values the previous one left, so they
    // cannot be reordered. Left and Right step the yaw by 15, Up and Down the pitch by 5, Page Up
    // the distance by 0.5, Home and End the height by 0.1. F10 is taken without changing a value.
    const Press presses[] = {
        {"Left", 37, true, "distance=3.60 height=-0.30 yaw=-15.0 pitch=0.0"},
        {"Left", 37, true, "distance=3.60 height=-0.30 yaw=-30.0 pitch=0.0"},
        {"Right", 39, true, "distance=3.60 height=-0.30 yaw=-15.0 pitch=0.0"},
        {"Up", 38, true, "distance=3.60 height=-0.30 yaw=-15.0 pitch=5.0"},
        {"Down", 40, true, "distance=3.60 height=-0.30 yaw=-15.0 pitch=0.0"},
        {"Down", 40, true, "distance=3.60 height=-0.30 yaw=-15.0 pitch=-5.0"},
        {"Page Up", 33, true, "distance=4.10 height=-0.30 yaw=-15.0 pitch=-5.0"},
        {"Home", 36, true, "distance=4.10 height=-0.20 yaw=-15.0 pitch=-5.0"},
        {"End", 35, true, "distance=4.10 height=-0.30 yaw=-15.0 pitch=-5.0"},
        {"End", 35, true, "distance=4.10 height=-0.40 yaw=-15.0 pitch=-5.0"},
        {"F10", 121, true, "distance=4.10 height=-0.40 yaw=-15.0 pitch=-5.0"},
        {"Enter", 13, false, "distance=4.10 height=-0.40 yaw=-15.0 pitch=-5.0"},
        {"F5", 116, false, "distance=4.10 height=-0.40 yaw=-15.0 pitch=-5.0"},
    };
    for (const Press& press : presses) {
        SCOPED_TRACE(press.name);
        EXPECT_EQ(Key(press.key), press.taken);
        EXPECT_EQ(Text(), press.after);
    }
    // Page Down never brings the camera nearer than 0.5 m.
    const char* const downs[] = {"3.60", "3.10", "2.60", "2.10", "1.60",
                                 "1.10", "0.60", "0.50", "0.50"};
    // Starts at the 4.10 left by the table. The eighth press would go from 0.60 to 0.10 and stops
    // at 0.50; the ninth stays there, yet the key still counts as taken.
    for (const char* distance : downs) {
        SCOPED_TRACE(distance);
        EXPECT_TRUE(Key(34));
        EXPECT_EQ(Text().substr(0, 13), std::string("distance=") + distance);
    }
}

}  // namespace
}  // namespace Characters
