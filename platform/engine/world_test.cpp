/*
 * Checks the world through the calls scripts make: looking up placed and removed entities,
 * workspot plays ending when their actor leaves, and converting quaternions to Euler angles. Each
 * test runs with a freshly started engine and game instance, since ScriptEntity passes the current
 * instance to the script call.
 */
#include "platform/engine/world.h"

#include <gtest/gtest.h>

#include "platform/engine/address_table.h"
#include "platform/engine/game_classes.h"
#include "platform/engine/game_instance.h"
#include "platform/engine/script_arguments.h"
#include "platform/engine/script_call.h"
#include "platform/engine/workspots.h"

namespace {

using namespace Engine;

// Looks up the script executor by its id in the address table on each use, rather than keeping a
// pointer across engine restarts.
ScriptExecutor Executor() { return reinterpret_cast<ScriptExecutor>(ResolveAddress(kScriptExecutorAddressId)); }

class WorldTest : public testing::Test {
protected:
    void SetUp() override {
        StartEngine();
        CreateGameInstance();
    }
    void TearDown() override {
        // The entity map is static and outlives a test, so it is emptied here, while the engine
        // still runs to raise the detach methods.
        ClearWorldEntities();
        StopEngine();
    }

    // The scripts' road: GameInstance.GetDynamicEntitySystem(game).GetEntity(id).
    Handle<IScriptable> ScriptEntity(EntityID id) {
        ScriptGameInstance game{CurrentGameInstance()};
        Handle<IScriptable> system;
        ScriptArgument systemOut = Arg(system);
        ScriptArgument gameArgument[] = {Arg(game)};
        // EXPECT rather than ASSERT, as ASSERT can only be used in functions that return void.
        EXPECT_TRUE(CallStatic(Executor(), "ScriptGameInstance", "GetDynamicEntitySystem", &systemOut, gameArgument));
        if (!system) return {};
        Handle<IScriptable> entity;
        ScriptArgument entityOut = Arg(entity);
        ScriptArgument idArgument[] = {Arg(id)};
        EXPECT_TRUE(CallMethod(Executor(), system.Get(), "GetEntity", &entityOut, idArgument));
        return entity;
    }
};

TEST_F(WorldTest, ScriptsFindPlacedEntitiesByIdAndLoseRemovedOnes) {
    Handle<Entity> placed = AddWorldEntity({42}, {1, 2, 3, 1});
    AddWorldEntity({43}, {0, 0, 0, 1});

    Handle<IScriptable> found = ScriptEntity({42});
    ASSERT_TRUE(found);
    // Scripts must receive the very object that was placed, not a copy.
    EXPECT_EQ(found.Get(), placed.Get());
    EXPECT_FALSE(ScriptEntity({44}));

    RemoveWorldEntity({42});
    EXPECT_FALSE(ScriptEntity({42}));
    EXPECT_TRUE(ScriptEntity({43}));
}

// A workspot play ends with the entity that played it, as despawning does in the game.
TEST_F(WorldTest, AnActorThatLeftTheWorldPlaysNoWorkspotAnyMore) {
    const EntityID actor{0x71}, other{0x72};
    AddWorldEntity(actor, {0, 0, 0, 1});
    AddWorldEntity(other, {1, 0, 0, 1});
    EnterWorkspot(actor);
    EnterWorkspot(other);
    ASSERT_TRUE(IsInWorkspot(actor));

    // Only the world is told; the workspot system drops the play when the next query finds no
    // entity under the id.
    RemoveWorldEntity(actor);
    EXPECT_FALSE(IsInWorkspot(actor));
    EXPECT_TRUE(IsInWorkspot(other)) << "the others play on";
    AddWorldEntity(actor, {0, 0, 0, 1});
    EXPECT_FALSE(IsInWorkspot(actor)) << "a new entity under the id starts outside";
}

TEST_F(WorldTest, EulerAnglesOfTurnsAboutEachAxis) {
    struct Case {
        Quaternion q;
        EulerAngles expected;
    };
    // The sine and cosine of 45 degrees. A quaternion holds half the angle, so {0, 0, h, h} is a
    // turn of 2 * 45 = 90 degrees about the third axis, and {0, 0, 1, 0} one of 2 * 90 = 180.
    const float h = 0.70710678f;
    const Case cases[] = {
        {{0, 0, 0, 1}, {0, 0, 0}},
        {{0, 0, h, h}, {0, 0, 90}},     // yaw a quarter turn left
        {{0, 0, -h, h}, {0, 0, -90}},
        {{h, 0, 0, h}, {0, 90, 0}},     // pitch
        {{0, h, 0, h}, {90, 0, 0}},     // roll
        {{0, 0, 1, 0}, {0, 0, 180}},
    };
    for (const Case& c : cases) {
        Quaternion q = c.q;
        EulerAngles angles{};
        ScriptArgument out = Arg(angles);
        ScriptArgument argument[] = {Arg(q)};
        ASSERT_TRUE(CallGlobal(Executor(), "ToEulerAngles", &out, argument));
        EXPECT_NEAR(angles.Roll, c.expected.Roll, 0.05) << c.q.k;
        EXPECT_NEAR(angles.Pitch, c.expected.Pitch, 0.05) << c.q.k;
        EXPECT_NEAR(angles.Yaw, c.expected.Yaw, 0.05) << c.q.k;
    }
}

}  // namespace
