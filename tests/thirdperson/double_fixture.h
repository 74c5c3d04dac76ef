#pragma once
// The local double of the third-person camera in the bundle's scripts: the scripts are loaded
// once per suite (with the probes of tests/thirdperson/probes), and each test starts with an
// empty world, the plug-in's look records, a customized local player at the origin facing +Y,
// look mode, and no knobs. The double is made and ticked as the camera does, frame by frame.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/engine/entity.h"
#include "platform/engine/game_instance.h"
#include "tests/scriptface/suite_bundle.h"
#include "tests/thirdperson/local_player.h"

namespace ThirdPerson {

using Object = Engine::Handle<Engine::IScriptable>;

// The bundle's scripts in the machine for a whole suite, with the double's probes and the
// plug-in's look records.
class LoadedBundle final : public ScriptFace::SuiteBundle {
public:
    void Start();

    const Object& Network() const { return network_; }
    const std::vector<nlohmann::json>& EngineCalls() const { return engineCalls_; }
};

class DoubleSuite : public testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    static LoadedBundle& Bundle() { return *bundle_; }
    void Program(const std::string& member, ScriptVM::Answer answer) { Bundle().Program(member, std::move(answer)); }
    void SetKnob(const std::string& key, float value) { Bundle().SetKnob(key, value); }
    std::vector<ScriptVM::RecordedCall> CallsOf(const std::string& member) { return Bundle().CallsOf(member); }
    std::vector<std::string> Notes() { return Bundle().Notes(); }
    // The lines logged through the plug-in that begin with `prefix`.
    std::vector<std::string> Logs(const std::string& prefix);

    // VantorelTppDouble.Spawn for the player; null when none is made.
    Object Spawn(bool poseView = false);
    // One frame of `dt` seconds: the frame starts (queued events are raised), the world steps (the
    // double attaches), then the double ticks.
    void Tick(const Object& double_, float dt = 1.0f / 60);
    bool Ask(const Object& double_, const char* member) { return Bundle().CallMethod<bool>(double_, member); }
    Engine::Entity* EntityOf(const Object& double_);

    Engine::Entity& Player() { return *static_cast<Engine::Entity*>(player_.Get()); }
    // The local player's state machine: locomotion and its detailed state.
    void SetPlayerStates(int32_t locomotion, int32_t detailed);

    static inline LoadedBundle* bundle_ = nullptr;
    Object player_;
};

}  // namespace ThirdPerson
