// The resources' view of entities in a game session: handles from the held-reference table,
// read on the game thread through the entity's own script methods.
#include "plugin/packages/script_game_host.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/engine/entity.h"
#include "platform/engine/game_world.h"
#include "plugin/core/session/entity_refs.h"
#include "plugin/core/session/session_test_fixture.h"
#include "plugin/packages/lua/resource_types.h"

namespace Vantorel::ScriptGame {
namespace {

using Testing::SessionTest;

// Each test gets its own adapter, which starts with no player held.
class RegistryEntitiesTest : public SessionTest {
protected:
    RegistryEntities entities_;
};

TEST_F(RegistryEntitiesTest, AHeldEntityIsFoundWhereItStandsWhileItLives) {
    Engine::Handle<Engine::GameObject> car = Engine::MakeHandle<Engine::GameObject>();
    // These numbers are exact in float, so the checks below can compare them with EXPECT_EQ. The
    // yaw goes through a quaternion and back and needs a tolerance.
    car->SetWorldPosition({12.5f, -3.25f, 7, 1});
    car->SetWorldOrientation(Engine::ToQuaternion({0, 0, 90}));
    const uint64_t handle = EntityRefs::Hold(car);
    ASSERT_GE(handle, Scripting::kFirstEntityHandle);

    EXPECT_TRUE(entities_.Exists(handle));
    double x = 0, y = 0, z = 0, yaw = 0;
    ASSERT_TRUE(entities_.Position(handle, x, y, z, yaw));
    EXPECT_EQ(x, 12.5);
    EXPECT_EQ(y, -3.25);
    EXPECT_EQ(z, 7);
    EXPECT_NEAR(yaw, 90, 1e-3);

    // Both start as true, so finding them false proves that the calls on the other thread ran and
    // refused.
    bool existsElsewhere = true, placedElsewhere = true;
    std::thread other([&] {
        existsElsewhere = entities_.Exists(handle);
        placedElsewhere = entities_.Position(handle, x, y, z, yaw);
    });
    // The join comes before the flags are read, so they need no lock.
    other.join();
    EXPECT_FALSE(existsElsewhere);
    EXPECT_FALSE(placedElsewhere);

    // This was the last strong reference. The handle expires with it, which shows that holding an
    // entity in the table does not keep it alive.
    car.Reset();
    EXPECT_FALSE(entities_.Exists(handle));
    EXPECT_FALSE(entities_.Position(handle, x, y, z, yaw));
    EntityRefs::Drop(handle);
}

TEST_F(RegistryEntitiesTest, NoHandleOrAStaleOneFindsNothing) {
    Engine::Handle<Engine::GameObject> object = Engine::MakeHandle<Engine::GameObject>();
    const uint64_t handle = EntityRefs::Hold(object);
    EntityRefs::Drop(handle);
    double x = 0, y = 0, z = 0, yaw = 0;
    // No handle, one with its upper 32 bits cleared, and the complete one after its drop. The
    // object itself is still alive here, so only the handle can be the reason for a refusal.
    for (uint64_t stale : {uint64_t{0}, handle & 0xFFFFFFFFu, handle}) {
        EXPECT_FALSE(entities_.Exists(stale)) << stale;
        EXPECT_FALSE(entities_.Position(stale, x, y, z, yaw)) << stale;
    }
}

TEST_F(RegistryEntitiesTest, TheLocalPlayerKeepsItsHandleUntilItRespawnsAndLosesItOnRelease) {
    Scripting::PlayerState state;
    // The player already exists in the world, but without a session there is no state to read and
    // the handle is 0.
    Engine::SpawnLocalPlayer(Engine::EntityID{101}, {4, 5, 6, 1}, 90);
    EXPECT_FALSE(entities_.ReadLocalPlayer(state)) << "not logged in";
    EXPECT_EQ(entities_.LocalEntity(), 0u);

    ConnectAndLogIn();
    ASSERT_TRUE(entities_.ReadLocalPlayer(state));
    EXPECT_EQ(state.x, 4);
    EXPECT_EQ(state.y, 5);
    EXPECT_EQ(state.z, 6);
    EXPECT_NEAR(state.yaw, 90, 1e-3);
    const uint64_t first = entities_.LocalEntity();
    ASSERT_GE(first, Scripting::kFirstEntityHandle);
    EXPECT_EQ(entities_.LocalEntity(), first) << "the same entity keeps its handle";
    EXPECT_TRUE(entities_.Exists(first));

    // The new player has another entity id, so the LocalEntity call below drops the first handle
    // and holds the new object.
    Engine::SpawnLocalPlayer(Engine::EntityID{202}, {7, 8, 9, 1});
    const uint64_t second = entities_.LocalEntity();
    ASSERT_GE(second, Scripting::kFirstEntityHandle);
    EXPECT_NE(second, first);
    EXPECT_FALSE(entities_.Exists(first)) << "the old player's handle is gone";
    EXPECT_TRUE(entities_.Exists(second));
    ASSERT_TRUE(entities_.ReadLocalPlayer(state));
    EXPECT_EQ(state.x, 7);

    entities_.Release();
    EXPECT_FALSE(entities_.Exists(second));
    EXPECT_NE(entities_.LocalEntity(), second) << "a new read holds the player anew";
    // The check above held the player once more, so that hold is let go as well.
    entities_.Release();
}

// A player made again under the same entity id (a loaded save): the held handle expired with the
// old object, and the next read holds the new one.
TEST_F(RegistryEntitiesTest, AnExpiredPlayerHandleIsRenewedForTheSameEntity) {
    ConnectAndLogIn();
    Engine::SpawnLocalPlayer(Engine::EntityID{303}, {1, 2, 3, 1});
    const uint64_t first = entities_.LocalEntity();
    ASSERT_GE(first, Scripting::kFirstEntityHandle);
    // The id is 303 again, so comparing ids would notice nothing; only the expired handle makes
    // the adapter hold the new object.
    Engine::SpawnLocalPlayer(Engine::EntityID{303}, {4, 5, 6, 1});
    // Checked before LocalEntity is called again, since that call replaces the handle.
    ASSERT_FALSE(entities_.Exists(first)) << "the old object is gone";
    const uint64_t renewed = entities_.LocalEntity();
    EXPECT_NE(renewed, first);
    EXPECT_TRUE(entities_.Exists(renewed));
    double x = 0, y = 0, z = 0, yaw = 0;
    ASSERT_TRUE(entities_.Position(renewed, x, y, z, yaw));
    // The first player stood at x = 1, so 4 shows that the renewed handle leads to the new object.
    EXPECT_EQ(x, 4);
    entities_.Release();
}

}  // namespace
}  // namespace Vantorel::ScriptGame
