/*
 * Prepares the script machine and the world for the tests of the camera's double and carries their
 * calls into the scripts. One machine serves the whole suite through the static bundle_, while the
 * world, the player and the programmed answers are set up again before each test. Spawn hands
 * player_ to the scripts and returns the double as a script object, which Tick and EntityOf then
 * take. SetUpTestSuite must have run first, as the other helpers reach the scripts through
 * bundle_.
 */
#include "tests/thirdperson/double_fixture.h"

#include "platform/engine/blackboards.h"
#include "platform/engine/character_customization.h"
#include "platform/engine/customization_system.h"
#include "platform/engine/delay_system.h"
#include "platform/engine/game_world.h"
#include "platform/engine/held_weapons.h"
#include "platform/engine/world.h"
#include "tests/scriptface/bundle_machine.h"
#include "tests/thirdperson/copy_records.h"

namespace ThirdPerson {

void LoadedBundle::Start() {
    SuiteBundle::Start("tests/thirdperson/probes/double");
    CreateCopyRecords();
}

void DoubleSuite::SetUpTestSuite() {
    bundle_ = new LoadedBundle();
    bundle_->Start();
}

void DoubleSuite::TearDownTestSuite() {
    bundle_->Stop();
    delete bundle_;
    bundle_ = nullptr;
}

void DoubleSuite::SetUp() {
    // A fatal failure here makes gtest skip the test body, which would otherwise use a null
    // bundle.
    ASSERT_NE(bundle_, nullptr);
    Bundle().Forget();
    Engine::ClearWorldEntities();
    player_ = Object(Engine::SpawnLocalPlayer(kPlayer, {0, 0, 0, 1}));
    Engine::HoldInRightHand(Engine::TweakDBID{0});
    Engine::PlayerCustomization customization;
    customization.state = Engine::MakeCustomizationState({});
    Engine::SetPlayerCustomization(customization);
    // These answers are the defaults of a test; they must be in place before it spawns a double.
    Program("NetworkGameSystem.AvatarMode", ScriptVM::Answer::Value("look"));
    Program("NetworkGameSystem.CaptureLook", ScriptVM::Answer::Value("L:1:m:own"));
    Program("NetworkGameSystem.ApplyLook", ScriptVM::Answer::Value(0));
    Program("NetworkGameSystem.LookBuilt", ScriptVM::Answer::Value(false));
    Program("NetworkGameSystem.AnimLayerOn", ScriptVM::Answer::Value(false));
    Program("NetworkGameSystem.AnimLayerItp", ScriptVM::Answer::Value(false));
    SetPlayerStates(0, 1);
}

void DoubleSuite::TearDown() {
    EXPECT_EQ(Bundle().Errors(), "");
    Engine::ClearWorldEntities();
    player_ = {};
}

std::vector<std::string> DoubleSuite::Logs(const std::string& prefix) {
    std::vector<std::string> lines;
    // An empty prefix keeps all the lines, in the order they were logged.
    for (const nlohmann::json& line : Bundle().FirstArguments("NetworkGameSystem.Log")) {
        if (line.get<std::string>().starts_with(prefix)) lines.push_back(line.get<std::string>());
    }
    return lines;
}

Object DoubleSuite::Spawn(bool poseView) {
    return Bundle().CallStatic<Object>("Vantorel.Camera.VantorelTppDouble", "Spawn", player_, poseView);
}

void DoubleSuite::Tick(const Object& double_, float dt) {
    Engine::BeginFrame(dt);
    Engine::StepWorld(dt);
    Bundle().CallMethodVoid(double_, "Tick", player_, dt);
}

Engine::Entity* DoubleSuite::EntityOf(const Object& double_) {
    // The returned handle ends with this statement, so the raw pointer holds only as long as
    // something else keeps the entity.
    return static_cast<Engine::Entity*>(Bundle().CallMethod<Object>(double_, "Entity").Get());
}

void DoubleSuite::SetPlayerStates(int32_t locomotion, int32_t detailed) {
    Engine::Handle<Engine::Blackboard> states = Engine::LocalBlackboard(kPlayer, Engine::CName(Engine::kPlayerStateMachine));
    // A failed assertion leaves only this function; called from SetUp, it still keeps the test
    // body from running.
    ASSERT_TRUE(states);
    states->SetInt(Engine::CName("Locomotion"), locomotion);
    states->SetInt(Engine::CName("LocomotionDetailed"), detailed);
}

}  // namespace ThirdPerson
