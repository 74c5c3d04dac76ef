// The two hooks: the crosshair of a player aiming in third person is the hip-fire one, and melee
// aims from the body's eye height instead of the camera behind it; outside a session both are
// the game's own.
#include "platform/engine/state_machines.h"
#include "platform/engine/type_system.h"
#include "tests/sessionframe/session_fixture.h"
#include "tests/thirdperson/third_person_fixture.h"

namespace ThirdPerson {

// The scripts' "Transform".
struct MeleeTransform {
    // MeleeFrom reads the position alone; the orientation is here so that the struct has both
    // fields of the scripts' type.
    Engine::Vector4 position;
    Engine::Quaternion orientation;
};

}  // namespace ThirdPerson

namespace Engine {
// Ties the C++ struct to the scripts' type name, which differs from its own. It has to stand in
// Engine, where the template lives, and before the first CallMethod that returns a MeleeTransform.
template <>
struct TypeNameOf<ThirdPerson::MeleeTransform> {
    static constexpr const char* kName = "Transform";
};
}  // namespace Engine

namespace ThirdPerson {
namespace {

// A string literal cannot be a template argument, so the enum's name needs an array with static
// storage.
inline constexpr char kCrosshairStates[] = "gamePSMCrosshairStates";
using CrosshairState = SessionFrame::GameEnum<kCrosshairStates>;
const int32_t kHipFire = 1;
const int32_t kAim = 2;
const int32_t kReload = 3;

class CameraHooks : public CameraScripts {
protected:
    // Stands for being in or out of a session. Third person itself is not touched, so a test can
    // have it on with no session.
    void SetActive(bool active) { Program("VantorelMP_IsActive", ScriptVM::Answer::Value(active)); }

    // Makes a new controller on each call, so no state is carried over from an earlier case.
    int32_t Shown(int32_t state) {
        Engine::Handle<Engine::IScriptable> crosshair(
            Engine::TypeSystem::Get().GetClass("gameuiCrosshairBaseGameController")->CreateInstance());
        CallMethodVoid(crosshair, "OnPSMCrosshairStateChanged", CrosshairState{state});
        return CallMethod<CrosshairState>(crosshair, "GetShownCrosshairState").value;
    }

    Engine::Vector4 MeleeFrom() {
        Engine::Handle<Engine::IScriptable> state = Engine::NewState("MeleeAttackGenericEvents");
        Engine::Handle<Engine::IScriptable> owner(player_.Get());
        return CallMethod<MeleeTransform>(state, "GetCameraTransformForMelee", Engine::NewStateScriptInterface(owner, owner)).position;
    }
};

TEST_F(CameraHooks, AnAimingCrosshairInThirdPersonIsTheHipFireOne) {
    struct Case {
        const char* name;
        bool active;
        bool thirdPerson;
        int32_t state;
        int32_t shown;
    };
    // The first row has all three conditions: a session, third person and the aiming state. Each
    // later row takes one away, and the state then comes through unchanged.
    const Case cases[] = {
        {"aiming in third person", true, true, kAim, kHipFire},
        {"aiming in first person", true, false, kAim, kAim},
        {"aiming outside a session", false, true, kAim, kAim},
        {"reloading in third person", true, true, kReload, kReload},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Third person goes on before the session answer changes, which gives the third row a
        // player in third person outside a session.
        if (c.thirdPerson) TurnOn();
        SetActive(c.active);
        EXPECT_EQ(Shown(c.state), c.shown);
        SetActive(true);
        CallMethodVoid(System(), "Disable", Engine::String("test"));
    }
}

TEST_F(CameraHooks, TheControllerKeepsItsAimingStateSoTheSightsComeBackInFirstPerson) {
    TurnOn();
    // One controller serves the whole test, unlike in Shown, because what it remembers between the
    // two views is the point.
    Engine::Handle<Engine::IScriptable> crosshair(
        Engine::TypeSystem::Get().GetClass("gameuiCrosshairBaseGameController")->CreateInstance());
    CallMethodVoid(crosshair, "OnPSMCrosshairStateChanged", CrosshairState{kAim});
    EXPECT_EQ(CallMethod<CrosshairState>(crosshair, "GetShownCrosshairState").value, kHipFire);
    CallMethodVoid(System(), "Disable", Engine::String("test"));
    // Works the shown state out again from the one the controller kept. Had the hook stored hip
    // fire over it, this would still show 1 instead of 2.
    CallMethodVoid(crosshair, "UpdateCrosshairState");
    EXPECT_EQ(CallMethod<CrosshairState>(crosshair, "GetShownCrosshairState").value, kAim)
        << "still aiming once third person is off, with no new state from the game";
}

TEST_F(CameraHooks, MeleeAimsFromTheBodyWhileTheCameraIsBehindIt) {
    SetPlayerState("Locomotion", 1);  // crouching: the eye is 1.15 m up
    EXPECT_NEAR(Between(MeleeFrom(), CameraWorld()), 0, 1e-4) << "first person: the camera";
    TurnOn();
    Frames(1);
    // The camera must be well away from the eye, or the next check could not tell the body's
    // height from the camera's place.
    ASSERT_GT(Between(CameraWorld(), {0, 0, kEye, 1}), 1.5f);
    EXPECT_NEAR(Between(MeleeFrom(), {0, 0, 1.15f, 1}), 0, 1e-4);
    SetActive(false);
    EXPECT_NEAR(Between(MeleeFrom(), CameraWorld()), 0, 1e-4) << "outside a session: the game's own";
}

}  // namespace
}  // namespace ThirdPerson
