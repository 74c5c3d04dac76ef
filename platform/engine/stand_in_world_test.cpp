// The stand-in world that remote copies live in: entities laid out as the game build lays them
// out, the record database they are spawned from, the AI that walks them, and the name pool.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/engine/ai_commands.h"
#include "platform/engine/appearance.h"
#include "platform/engine/device_templates.h"
#include "platform/engine/game_instance.h"
#include "platform/engine/game_world.h"
#include "platform/engine/god_modes.h"
#include "platform/engine/name_pool.h"
#include "platform/engine/resource_depot.h"
#include "platform/engine/resource_path.h"
#include "platform/engine/script_arguments.h"
#include "platform/engine/script_call.h"
#include "platform/engine/tweak_db.h"
#include "platform/engine/type_system.h"
#include "platform/engine/world.h"

namespace {

using namespace Engine;

// Each test starts its own engine and game instance, so entities, commands and god modes are set
// up inside the test that checks them.
class StandInWorldTest : public testing::Test {
protected:
    void SetUp() override {
        StartEngine();
        CreateGameInstance();
    }
    void TearDown() override {
        // Entities are removed while the engine is still running, since ending them needs its
        // types.
        ClearWorldEntities();
        StopEngine();
    }
};

// Copies the bytes at an offset, so the layout is checked without the class's own accessors and
// without any demand on alignment. T must be trivially copyable and have the size of the stored
// field.
template <class T>
T Raw(const void* object, size_t offset) {
    T value;
    std::memcpy(&value, static_cast<const uint8_t*>(object) + offset, sizeof value);
    return value;
}

TEST_F(StandInWorldTest, AnEntityIsLaidOutAsTheGameBuildLaysItOut) {
    Handle<Entity> entity = AddWorldEntity({0x1234567890ull}, {1.5f, -2.25f, 1000.125f, 1}, {0, 0, 0.6f, 0.8f});
    EXPECT_EQ(Raw<uint64_t>(entity.Get(), 0x48), 0x1234567890ull);
    EXPECT_EQ(Raw<uint8_t>(entity.Get(), 0x156), 4) << "attached";
    auto* transform = Raw<const void*>(entity.Get(), 0xB0);
    ASSERT_NE(transform, nullptr);
    EXPECT_EQ(Raw<int32_t>(transform, 0xE0), 196608);  // 1.5 m in 2^-17 m
    EXPECT_EQ(Raw<int32_t>(transform, 0xE4), -294912);
    EXPECT_EQ(Raw<int32_t>(transform, 0xE8), 131088384);
    // The last two parts of the quaternion are the ones checked, as the first two are zero and
    // would tell little.
    EXPECT_EQ(Raw<float>(transform, 0xF8), 0.6f);
    EXPECT_EQ(Raw<float>(transform, 0xFC), 0.8f);
    auto* components = Raw<const void* const*>(entity.Get(), 0xA0);
    ASSERT_EQ(Raw<uint32_t>(entity.Get(), 0xAC), 1u);
    // The transform is reachable in two ways, by its own pointer and as the sole entry of the
    // component list, and both must lead to the same object.
    EXPECT_EQ(components[0], transform);
    // Positions keep 2^-17 m.
    entity->SetWorldPosition({0.1f, -3000.3f, 7e-6f, 1});
    Vector4 back = entity->WorldPosition();
    // Half a step is about 3.8e-6, so this tolerance allows rounding to the nearest step. For Z,
    // 7e-6 rounds up to one step of about 7.6e-6; cutting it down to zero would miss by 7e-6 and
    // fail.
    EXPECT_NEAR(back.X, 0.1f, 4e-6);
    EXPECT_NEAR(back.Y, -3000.3f, 4e-4);  // the float itself is this coarse there
    EXPECT_NEAR(back.Z, 7e-6f, 4e-6);
    EXPECT_EQ(back.W, 1);
}

TEST_F(StandInWorldTest, TheWorldStepTakesEachEntitysMotionAsItsVelocity) {
    Handle<Entity> entity = AddWorldEntity({9}, {0, 0, 0, 1});
    // This step gives the next one a position to measure from.
    StepWorld(0.02f);
    entity->SetWorldPosition({0.1f, -0.04f, 0, 1});
    StepWorld(0.02f);
    // 0.1 m in 0.02 s is 5 m/s, and -0.04 m in the same time is -2 m/s.
    EXPECT_NEAR(entity->linearVelocity.X, 5, 1e-3);
    EXPECT_NEAR(entity->linearVelocity.Y, -2, 1e-3);
    // No move comes before this step, so the velocity must fall back to zero and not keep its last
    // value.
    StepWorld(0.02f);
    EXPECT_NEAR(entity->linearVelocity.X, 0, 1e-6) << "standing again";
}

TEST_F(StandInWorldTest, CopiesAreSpawnedFromTheirRecordsAndAttachAtTheNextStep) {
    TweakDBID citizen = TweakDBIdOf("Character.CitizenRichMaleCasual");
    Handle<Entity> copy = SpawnFromRecord(citizen, {3, 4, 0, 1}, {0, 0, 0, 1}, "1001");
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->GetType()->Name(), "NPCPuppet");
    EXPECT_EQ(copy->record, citizen);
    EXPECT_EQ(copy->templatePath, ResourcePathHash("base\\characters\\entities\\crowd\\crowd_rich_ma_casual.ent"));
    EXPECT_EQ(copy->networkId, "1001");
    EXPECT_FALSE(copy->IsAttached());
    // The copy can be found by its id before it is attached, so a lookup alone does not show that
    // it is ready.
    EXPECT_EQ(FindWorldEntity(copy->entityId).Get(), copy.Get());
    StepWorld(0.016f);
    EXPECT_TRUE(copy->IsAttached());
    Handle<Entity> car = SpawnFromRecord(TweakDBIdOf("Vehicle.v_standard2_archer_hella_player"), {}, {0, 0, 0, 1}, "7");
    ASSERT_TRUE(car);
    // A car on wheels: its own class under the vehicles' one.
    EXPECT_EQ(car->GetType()->Name(), "vehicleWheeledBaseObject");
    EXPECT_TRUE(car->GetType()->IsA(TypeSystem::Get().GetClass("vehicleBaseObject")));
    EXPECT_NE(car->entityId, copy->entityId);
    // An unknown record gives a null handle, which callers have to check before use.
    EXPECT_FALSE(SpawnFromRecord(TweakDBIdOf("Character.NotInTheGame"), {}, {0, 0, 0, 1}, "8"));
}

TEST_F(StandInWorldTest, PoseDevicesAreSpawnedFromTheirTemplatesWithTheirWorkspotAndAttachAtTheNextStep) {
    const char* path = "vantorelrp\\emotes\\dance.ent";
    EXPECT_TRUE(ResourceDepot::Get().Exists(ResourcePathHash(path))) << "in the social archive";
    Handle<Entity> device = SpawnFromTemplate(ResourcePathHash(path), {3, 4, 0, 1}, {0, 0, 0, 1}, CName("default"));
    ASSERT_TRUE(device);
    EXPECT_TRUE(device->GetType()->IsA(TypeSystem::Get().GetClass("gameObject")));
    EXPECT_EQ(device->templatePath, ResourcePathHash(path));
    // A device comes from a template alone, so its record id stays zero, unlike that of a copy
    // spawned from a record.
    EXPECT_EQ(device->record.value, 0u);
    EXPECT_EQ(device->appearance, CName("default"));
    EXPECT_TRUE(HasWorkspot(*device.Get(), CName("workspot_base")));
    // The workspot is matched by name; having one does not make the answer true for another.
    EXPECT_FALSE(HasWorkspot(*device.Get(), CName("workspot_other")));
    EXPECT_FALSE(device->IsAttached());
    StepWorld(0.016f);
    EXPECT_TRUE(device->IsAttached());
    EXPECT_NEAR(device->WorldPosition().Y, 4, 1e-4);
    // A path with no template gives a null handle, as an unknown record does.
    EXPECT_FALSE(SpawnFromTemplate(ResourcePathHash("vantorelrp\\emotes\\nosuch.ent"), {}, {0, 0, 0, 1}));
    EXPECT_FALSE(SpawnFromTemplate(ResourcePathHash("base\\characters\\entities\\crowd\\crowd_rich_ma_casual.ent"), {}, {0, 0, 0, 1}))
        << "a character's template is no device's";
}

TEST_F(StandInWorldTest, MoveCommandsWalkAtTheirPaceAndEndWithinATenthOfAMetre) {
    struct Case {
        MoveType type;
        float speed;
    };
    for (Case c : {Case{MoveType::Walk, 2.0f}, Case{MoveType::Run, 4.0f}, Case{MoveType::Sprint, 6.5f}}) {
        Handle<Entity> puppet = AddWorldEntity({21}, {0, 0, 0, 1});
        Handle<AICommand> command = StartMoveCommand(puppet, {0, 20, 0, 1}, c.type);
        StepWorld(0.5f);
        // Half a second covers 1 m walking, 2 m running and 3.25 m sprinting, all well short of
        // the target, so the pace is measured before any stop.
        EXPECT_NEAR(puppet->WorldPosition().Y, c.speed * 0.5f, 1e-3);
        // The target lies along Y, the forward axis, so facing it means a yaw of 0.
        EXPECT_NEAR(QuaternionToEulerAngles(puppet->WorldOrientation()).Yaw, 0, 1e-3) << "facing its way";
        // The limit is 30 s of world time, while the slowest case needs about 10 s for its 20 m.
        // It ends the loop if a command never finishes, and the state check below then fails.
        for (int step = 0; step < 300 && command->state == AICommand::State::Running; ++step) StepWorld(0.1f);
        EXPECT_EQ(command->state, AICommand::State::Succeeded);
        EXPECT_LE(std::fabs(puppet->WorldPosition().Y - 20), 0.1f);
    }
}

TEST_F(StandInWorldTest, ANewCommandEndsTheOneBeforeAndCancelledCommandsStop) {
    Handle<Entity> puppet = AddWorldEntity({22}, {0, 0, 0, 1});
    Handle<AICommand> first = StartMoveCommand(puppet, {10, 0, 0, 1}, MoveType::Walk);
    Handle<AICommand> second = StartMoveCommand(puppet, {-10, 0, 0, 1}, MoveType::Walk);
    // The first command is cancelled by the start of the second, with no world step between them.
    EXPECT_EQ(first->state, AICommand::State::Cancelled);
    EXPECT_EQ(RunningMoveCount(), 1u);
    CancelCommand(*second.Get());
    StepWorld(1);
    // The second command is cancelled before any step, so the puppet has not moved at all and
    // exact comparison is right. The one-second step would have carried a running walk 2 m.
    EXPECT_EQ(puppet->WorldPosition().X, 0);
    Handle<AICommand> teleport = TeleportCommand(puppet, {5, 5, 1, 1}, 90);
    // A teleport is done when the call returns; no world step is needed to carry it out.
    EXPECT_EQ(teleport->state, AICommand::State::Succeeded);
    EXPECT_EQ(puppet->WorldPosition(), (Vector4{5, 5, 1, 1}));
    CancelCommand(*teleport.Get());
    EXPECT_EQ(teleport->state, AICommand::State::Succeeded) << "a succeeded command stays so";
    Handle<AICommand> orphan = StartMoveCommand(puppet, {9, 9, 0, 1}, MoveType::Run);
    RemoveWorldEntity(puppet->entityId);
    // The test's own handle goes too, so neither the world nor this test holds the puppet when the
    // next step runs.
    puppet.Reset();
    StepWorld(0.1f);
    // The state is read after a step, as the test does not expect the removal alone to cancel the
    // command.
    EXPECT_EQ(orphan->state, AICommand::State::Cancelled) << "its puppet left the world";
}

TEST_F(StandInWorldTest, AnEntitysGodModesAreListedWithEverySourceThatGaveThem) {
    const EntityID copy{0x51};
    const EntityID other{0x52};
    EXPECT_TRUE(GodModesOf(copy).empty());
    AddGodMode(copy, GodMode::Invulnerable, NamePool::Add("Quest"));
    AddGodMode(copy, GodMode::Immortal, NamePool::Add("VantorelCopy"));
    AddGodMode(copy, GodMode::Immortal, NamePool::Add("Default"));
    // Shares the source "Default" with the first entity, so a list that mixed up the two entities
    // would show an extra line.
    AddGodMode(other, GodMode::Mortal, NamePool::Add("Default"));
    std::vector<std::string> listed;
    // Each grant becomes text of its mode's number and its source, such as "1 Quest", so that a
    // mismatch is readable in the test's output.
    for (const GodModeGrant& grant : GodModesOf(copy)) listed.push_back(std::to_string(static_cast<int>(grant.mode)) + " " + NamePool::Text(grant.source));
    // Sorting keeps the test from depending on the order in which grants are listed.
    std::sort(listed.begin(), listed.end());
    // The immortal mode appears twice, once for each source: a second grant of the same mode must
    // not replace or merge with the first.
    EXPECT_EQ(listed, (std::vector<std::string>{"0 Default", "0 VantorelCopy", "1 Quest"})) << "only the entity's own, each source";
}

// Runs without the fixture, as the record database and the type system are reached through their
// own Get calls and need no game instance here.
TEST(RecordDatabaseTest, IdsFlatsAndRecords) {
    // A fixed number pins how a name becomes an id; comparing two computed ids would miss a change
    // that affects both.
    EXPECT_EQ(TweakDBIdOf("Character.Player_Puppet_Photomode").value, 144399167968ull);
    // Adding a suffix to an id must give the same id as the whole text, so a flat's id can be made
    // from a record's id without knowing the record's name.
    EXPECT_EQ(TweakDBIdOf(TweakDBIdOf("Character.Panam"), ".displayName"), TweakDBIdOf("Character.Panam.displayName"));
    TweakDB& database = TweakDB::Get();
    TypeSystem& types = TypeSystem::Get();
    EXPECT_EQ(database.RecordType(TweakDBIdOf("Character.Panam")), types.GetClass("gamedataCharacter_Record"));
    EXPECT_FALSE(database.HasRecord(TweakDBIdOf("Character.Nobody")));
    float value = 2.5f;
    TweakDBID flat = TweakDBIdOf("Test.Record.speed");
    EXPECT_TRUE(database.AddFlat(flat, types.GetType("Float"), &value));
    EXPECT_FALSE(database.AddFlat(flat, types.GetType("Float"), &value)) << "a flat is added once";
    // A flat without a type is refused, although its id is new.
    EXPECT_FALSE(database.AddFlat(TweakDBIdOf("Test.Record.other"), nullptr, &value));
    EXPECT_EQ(*static_cast<const float*>(database.GetFlat(flat)->Data()), 2.5f);
    // The refused attempt must leave the id free, since the next line creates a record under it.
    EXPECT_FALSE(database.CreateRecord(TweakDBIdOf("Test.Record"), types.GetClass("entEntity"))) << "no record type";
    EXPECT_TRUE(database.CreateRecord(TweakDBIdOf("Test.Record"), types.GetClass("gamedataCharacter_Record")));
    // The same id and type a second time are refused, so a caller can tell a new record from one
    // already there.
    EXPECT_FALSE(database.CreateRecord(TweakDBIdOf("Test.Record"), types.GetClass("gamedataCharacter_Record")));
    EXPECT_TRUE(database.UpdateRecord(TweakDBIdOf("Test.Record")));
    EXPECT_EQ(database.TemplatePath(TweakDBIdOf("Test.Record")), 0u) << "no template";
    EXPECT_NE(types.GetType("raRef:CResource"), nullptr);
}

TEST(NamePoolTest, NamesMadeFromTextsKeepTheirTexts) {
    CName name = NamePool::Add("stand-in pool name");
    // Adding a text gives the same name as hashing it directly, so names made either way compare
    // equal.
    EXPECT_EQ(name, CName("stand-in pool name"));
    EXPECT_EQ(NamePool::Text(name), "stand-in pool name");
    // Making a CName from a text does not put that text in the pool, so it cannot be read back.
    EXPECT_EQ(NamePool::Text(CName("never added to the pool")), "");
    EXPECT_EQ(NamePool::Text(CName()), "None");
    // Called for its effect alone: the type system has to exist before its class names can be
    // found in the pool.
    TypeSystem::Get();
    EXPECT_EQ(NamePool::Text(CName("entEntity")), "entEntity") << "the type system's names are in it";
}

}  // namespace
