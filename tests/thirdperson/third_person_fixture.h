#pragma once
// The third-person camera in the bundle's scripts: a player standing at the origin and looking
// north from his eye, a character in play, a double from the test scripts (shown at once, in
// look mode unless a test says otherwise), the camera system's frame driven by the test, and
// where the first-person camera ends up.
#include <string>
#include <vector>

#include "platform/engine/entity.h"
#include "platform/engine/game_world.h"
#include "tests/scriptface/bundle_fixture.h"

namespace ThirdPerson {

inline constexpr double kFrame = 1.0 / 60;
inline constexpr float kEye = 1.65f;
// Where the first-person camera rests.
inline constexpr Engine::Vector4 kRest{0, 0, 0, 1};

// The keys as the game numbers them.
enum Key : int32_t { kAlt = 18, kPageUp = 33, kPageDown = 34, kF5 = 116, kWheelUp = 14, kWheelDown = 15 };

class CameraScripts : public ScriptFace::BundleScripts {
protected:
    void SetUp() override;
    void TearDown() override;

    Engine::Handle<Engine::IScriptable> System();
    // Frames of the camera: its frame delta and frame, then the engine's frame (events, timers).
    void Frames(int count, double dt = kFrame);
    void Press(int32_t key);
    void Release(int32_t key);
    void Tap(int32_t key);
    // Third person switched on and one frame run.
    void TurnOn();
    bool Enabled();
    void SetScreens(bool playing, bool onStage, bool showroom);
    // kind: 0 shown at once, 1 never shown, 2 gives up after 300 frames, 3 none made.
    void SetDouble(int kind, bool lookMode = true);
    void SetPlayerState(const char* name, int32_t value);
    // The player stands there, the host's camera at his eye.
    void PlayerAt(Engine::Vector4 feet);
    // A car in the world with the player seated in it (the game's mount, no seat animation).
    Engine::Handle<Engine::Entity> SeatInCar();
    void LeaveCar();
    Engine::Vector4 CameraLocal();
    Engine::Vector4 CameraWorld();
    float Eye();
    // The camera's log lines, without their "[tpp] " tag.
    std::vector<std::string> Logs();
    // What the test double noted of its making and removal.
    std::vector<std::string> DoubleNotes();

    Engine::Handle<Engine::PlayerPuppet> player_;
};

// Distance between two points.
float Between(Engine::Vector4 a, Engine::Vector4 b);

}  // namespace ThirdPerson
