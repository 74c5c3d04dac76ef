#pragma once
// The character session with the stage on a box world: the bundle's scripts loaded once per
// suite with the plug-in's look records, the plug-in's game-thread timer stepped by the test, and
// the walk to the stage's last vista with the preview on.
#include <cmath>
#include <string>

#include "platform/engine/box_world.h"
#include "platform/engine/entity.h"
#include "platform/engine/game_world.h"
#include "platform/engine/god_modes.h"
#include "platform/engine/name_pool.h"
#include "platform/engine/rotations.h"
#include "platform/engine/world.h"
#include "tests/characters/characters_fixture.h"
#include "tests/characters/stage_fixture.h"
#include "tests/scriptface/game_thread_natives.h"

namespace Characters {

class StageFlowSuite : public CharacterSuite {
protected:
    // The plug-in's game-thread timer, which dresses the figure, runs as the test steps it.
    static void SetUpTestSuite() {
        CharacterSuite::SetUpTestSuite();
        CreateLookRecords();
        ScriptFace::TakeOverRunLater();
    }
    static void TearDownTestSuite() {
        ScriptFace::DropQueuedLater();
        CharacterSuite::TearDownTestSuite();
        ScriptFace::RemoveGameThreadNatives();
    }
    void SetUp() override {
        CharacterSuite::SetUp();
        Bundle().SetKnob("probe.teleport.moves", 1);
        Engine::ClearWorldBoxes();
    }
    void TearDown() override {
        ScriptFace::DropQueuedLater();
        Engine::ClearWorldBoxes();
        CharacterSuite::TearDown();
    }

    static Engine::Vector4 PlayerAt() { return Engine::LocalPlayer()->WorldPosition(); }
    static float Apart(Engine::Vector4 a, Engine::Vector4 b) {
        return std::hypot(a.X - b.X, a.Y - b.Y, a.Z - b.Z);
    }
    static Engine::EntityID PlayerId() { return Engine::LocalPlayer()->entityId; }
    static bool CharSelectGod() {
        for (const Engine::GodModeGrant& grant : Engine::GodModesOf(PlayerId())) {
            if (grant.mode == Engine::GodMode::Invulnerable &&
                Engine::NamePool::Text(grant.source) == "VantorelCharSelect")
                return true;
        }
        return false;
    }
    bool PreviewOn() { return Ask("IsPreviewOn"); }
    Engine::Handle<Engine::Entity> Figure() {
        return Engine::FindWorldEntity(Bundle().CallMethod<Engine::EntityID>(System(), "FigureID"));
    }
    // A floor under the point wide enough for the preview's line.
    static void Ground(Engine::Vector4 point) {
        Engine::AddWorldBox(Engine::CName("Static"),
                            {{point.X, point.Y, point.Z - 0.5f, 1}, {20, 20, 0.5f, 0}, {0, 0, 0}});
    }
    // The screen opened with the list of one character of that body; the stage walked to the
    // last vista, and the preview came on with this frame.
    void OnStage(const std::string& body = "") {
        OpenScreen();
        Server("LIST|3~8|Ann|Lee|f|||0|texas|12|" + body);
        for (int frame = 0; frame < 200 && !PreviewOn(); ++frame)
            Step(0.05);
        ASSERT_TRUE(PreviewOn());
    }
    // Frames of 50 ms of the world, the engine's clock and the plug-in's timer alike.
    void Frames(double seconds) {
        for (int frame = 0; frame < std::lround(seconds / 0.05); ++frame) {
            Engine::StepWorld(0.05f);
            Step(0.05);
            ScriptFace::RunDueLater(0.05);
        }
    }
    // The preview came on and the camera took its parent frame.
    void CameraOut() {
        OnStage();
        Step(0.65);
    }
    static float Yaw(const Engine::Handle<Engine::Entity>& entity) {
        return Engine::QuaternionToEulerAngles(entity->WorldOrientation()).Yaw;
    }
    // The turn from one yaw to another, within ±180 degrees.
    static float Turned(float from, float to) { return std::remainder(to - from, 360.0f); }
};

}  // namespace Characters
