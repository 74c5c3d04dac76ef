/*
 * Sets up a loaded script bundle with a local player and a camera, and gives tests the means to
 * drive the third-person camera and read the result. Tests change the situation through script
 * test functions, the player's blackboard, key events or a car, then run Frames, and only then
 * read the camera's place, the eye field or the recorded lines. The camera system is looked up
 * afresh on each call and not kept.
 */
#include "tests/thirdperson/third_person_fixture.h"

#include <cmath>

#include "platform/engine/added_fields.h"
#include "platform/engine/blackboards.h"
#include "platform/engine/camera_system.h"
#include "platform/engine/delay_system.h"
#include "platform/engine/input_callbacks.h"
#include "platform/engine/script_systems.h"
#include "platform/engine/script_world_api.h"
#include "platform/engine/tweak_db.h"
#include "platform/engine/world.h"
#include "tests/scriptface/game_thread_natives.h"
#include "tests/thirdperson/local_player.h"

namespace ThirdPerson {

void CameraScripts::SetUp() {
    BundleScripts::SetUp();
    ScriptFace::AddGameThreadCheck();
    moreProbes_ = {"tests/thirdperson/probes/camera"};
    Load();
    player_ = Engine::SpawnLocalPlayer(kPlayer, {0, 0, 0, 1});
    // Moves player_ and the camera together, so it has to come after the spawn that sets the
    // handle.
    PlayerAt({0, 0, 0, 1});
    Engine::SetCameraForward({0, 1, 0, 0});
    // This and SetDouble call functions in the scripts, so they have to come after Load.
    SetScreens(true, false, false);
    SetDouble(0);
}

void CameraScripts::TearDown() {
    // Dropped before the base class ends the game, so the fixture no longer holds the player while
    // that happens.
    player_ = {};
    Engine::ClearMounts();  // kept by the process, not by the game
    BundleScripts::TearDown();
    ScriptFace::RemoveGameThreadNatives();
}

Engine::Handle<Engine::IScriptable> CameraScripts::System() {
    return Engine::FindScriptableSystem(Engine::CName("Vantorel.Camera.VantorelThirdPersonSystem"));
}

void CameraScripts::Frames(int count, double dt) {
    for (int i = 0; i < count; ++i) {
        // OnFrame takes no time of its own, so the delta is handed over first. The engine's frame
        // comes last and runs the events and timers of this step before the next one starts.
        CallMethodVoid(System(), "SetFrameDelta", static_cast<float>(dt));
        CallMethodVoid(System(), "OnFrame");
        Engine::BeginFrame(dt);
    }
}

void CameraScripts::Press(int32_t key) { Engine::RaiseKeyInput(key, true); }
void CameraScripts::Release(int32_t key) { Engine::RaiseKeyInput(key, false); }

// No frame runs between the two events, so the next OnFrame comes after both.
void CameraScripts::Tap(int32_t key) {
    Press(key);
    Release(key);
}

void CameraScripts::TurnOn() {
    CallMethodVoid(System(), "Enable");
    Frames(1);
}

bool CameraScripts::Enabled() { return CallMethod<bool>(System(), "IsEnabled"); }

void CameraScripts::SetScreens(bool playing, bool onStage, bool showroom) {
    CallGlobalVoid("Vantorel.Tests.Tpp.TestTppSet", playing, onStage, showroom);
}

void CameraScripts::SetDouble(int kind, bool lookMode) {
    CallGlobalVoid("Vantorel.Tests.Tpp.TestTppDouble", static_cast<int32_t>(kind), lookMode);
}

void CameraScripts::SetPlayerState(const char* name, int32_t value) {
    Engine::LocalBlackboard(kPlayer, Engine::CName(Engine::kPlayerStateMachine))->SetInt(Engine::CName(name), value);
}

void CameraScripts::PlayerAt(Engine::Vector4 feet) {
    player_->SetWorldPosition(feet);
    // Feet at height 0 put the camera at 1.65.
    Engine::SetCameraPosition({feet.X, feet.Y, feet.Z + kEye, 1});
}

Engine::Handle<Engine::Entity> CameraScripts::SeatInCar() {
    Engine::Handle<Engine::Entity> car = Engine::SpawnFromRecord(Engine::TweakDBIdOf("Vehicle.v_standard2_archer_hella_player"),
                                                                 {3, 0, 0, 1}, {0, 0, 0, 1}, "");
    // A step of zero length between the spawn and the mount, so the car has been through the
    // world's update before the player is seated in it.
    Engine::StepWorld(0);
    Engine::MountInVehicle(kPlayer, car->entityId);
    return car;
}

void CameraScripts::LeaveCar() { Engine::Dismount(kPlayer); }

Engine::Vector4 CameraScripts::CameraLocal() { return Engine::CameraLocalPosition(); }
Engine::Vector4 CameraScripts::CameraWorld() { return Engine::CameraWorldPosition(); }

float CameraScripts::Eye() {
    const Engine::AddedField* field = player_->GetNativeType()->FindAddedField("m_vantorelTppEye");
    // The field is one added to the player's type; -1 tells a type without it from a field that
    // holds 0.
    return field ? *static_cast<float*>(Engine::AddedFieldValue(player_.Get(), *field)) : -1;
}

std::vector<std::string> CameraScripts::Logs() {
    std::vector<std::string> lines;
    for (const nlohmann::json& line : FirstArguments("NetworkGameSystem.Log")) {
        std::string text = line.get<std::string>();
        // Searching backwards from position 0 can match only at the start, so this is a test for
        // the prefix. The tag is six characters long: "[tpp] double spawned" becomes "double
        // spawned".
        if (text.rfind("[tpp] ", 0) == 0) lines.push_back(text.substr(6));
    }
    return lines;
}

std::vector<std::string> CameraScripts::DoubleNotes() {
    std::vector<std::string> notes;
    for (const std::string& note : Notes()) {
        // Unlike the tag in Logs, the word "double " stays in the returned text.
        if (note.rfind("double ", 0) == 0) notes.push_back(note);
    }
    return notes;
}

float Between(Engine::Vector4 a, Engine::Vector4 b) {
    // W is left out, so points and directions measure alike.
    return std::sqrt((a.X - b.X) * (a.X - b.X) + (a.Y - b.Y) * (a.Y - b.Y) + (a.Z - b.Z) * (a.Z - b.Z));
}

}  // namespace ThirdPerson
