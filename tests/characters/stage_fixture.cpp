/*
 * Builds the world that the stage tests share: one script bundle held in the static bundle_, and
 * boxes and entities kept as global engine state. SetUpTestSuite has to run before a SetUp, which
 * works through that bundle. SetUp wipes the global boxes and entities before it spawns the
 * player, and TearDown wipes them again, so nothing placed by one test reaches the next.
 */
#include "tests/characters/stage_fixture.h"

#include "platform/engine/character_customization.h"
#include "platform/engine/customization_system.h"
#include "platform/engine/game_world.h"
#include "platform/engine/tweak_db.h"
#include "platform/engine/type_system.h"
#include "platform/engine/world.h"

namespace Characters {
namespace {

constexpr Engine::EntityID kPlayer{0x7};

}  // namespace

void CreateLookRecords() {
    Engine::Class* type = Engine::TypeSystem::Get().GetClass("gamedataCharacter_Record");
    for (const char* record : {"Character.VantorelLookMale", "Character.VantorelLookFemale",
                               "Character.VantorelAvatarMale", "Character.VantorelAvatarFemale"}) {
        Engine::TweakDB::Get().CreateRecord(Engine::TweakDBIdOf(record), type);
    }
}

void LoadedStage::Start() {
    SuiteBundle::Start("tests/characters/probes/stage");
    CreateLookRecords();
}

void StageSuite::SetUpTestSuite() {
    bundle_ = new LoadedStage();
    bundle_->Start();
}

void StageSuite::TearDownTestSuite() {
    bundle_->Stop();
    delete bundle_;
    bundle_ = nullptr;
}

void StageSuite::SetUp() {
    ASSERT_NE(bundle_, nullptr);
    Bundle().Forget();
    Engine::ClearWorldEntities();
    Engine::ClearWorldBoxes();
    player_ = Object(Engine::SpawnLocalPlayer(kPlayer, {0, 0, 0, 1}));
    SetFemale(false);
    Program("NetworkGameSystem.AvatarMode", ScriptVM::Answer::Value("look"));
}

void StageSuite::TearDown() {
    // Script errors gathered during the test fail it here, even when its own checks passed.
    EXPECT_EQ(Bundle().Errors(), "");
    Engine::ClearWorldBoxes();
    Engine::ClearWorldEntities();
    player_ = {};
}

void StageSuite::Box(Engine::Vector4 centre, Engine::Vector4 half) {
    Engine::AddWorldBox(Engine::CName("Static"), {centre, half, {0, 0, 0}});
}

void StageSuite::Floor(float x, float y, float top, float half) {
    // The slab is 1 m thick, so its centre lies half a metre under the top: a top at 22.1 gives a
    // centre at 21.6.
    Box({x, y, top - 0.5f, 1}, {half, half, 0.5f, 0});
}

void StageSuite::SetFemale(bool female) {
    Engine::PlayerCustomization customization;
    customization.state = Engine::MakeCustomizationState({});
    customization.male = !female;
    Engine::SetPlayerCustomization(customization);
}

}  // namespace Characters
