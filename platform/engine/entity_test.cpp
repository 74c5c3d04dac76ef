/*
 * Checks that scripts can read an entity's place, that its classes resolve under both names, and
 * that weak releases pass through a routine that can be detoured. The script tests call getters by
 * name through the executor found in the address table, so they cover registration as well as the
 * getters.
 */
#include "platform/engine/entity.h"

#include <gtest/gtest.h>

#include "platform/engine/address_table.h"
#include "platform/engine/code_stub.h"
#include "platform/engine/handle.h"
#include "platform/engine/script_arguments.h"
#include "platform/engine/script_call.h"
#include "platform/engine/type_system.h"

namespace {

using namespace Engine;

ScriptExecutor Executor() { return reinterpret_cast<ScriptExecutor>(ResolveAddress(kScriptExecutorAddressId)); }

TEST(EntityTest, ScriptsReadAnEntitysPositionAndOrientation) {
    Handle<GameObject> object = MakeHandle<GameObject>();
    // Each coordinate is a whole multiple of 2^-17 m, so it survives the conversion to units and
    // back and can be compared exactly; 3.5 m is 458752 units.
    object->SetWorldPosition({10, -20, 3.5f, 1});
    object->SetWorldOrientation({0, 0, 0.7071f, 0.7071f});

    Vector4 position{};
    ScriptArgument positionOut = Arg(position);
    ASSERT_TRUE(CallMethod(Executor(), object.Get(), "GetWorldPosition", &positionOut, {}));
    EXPECT_EQ(position, (Vector4{10, -20, 3.5f, 1}));

    Quaternion orientation{};
    ScriptArgument orientationOut = Arg(orientation);
    ASSERT_TRUE(CallMethod(Executor(), object.Get(), "GetWorldOrientation", &orientationOut, {}));
    // The orientation is kept as floats, so 0.7071 comes back unchanged.
    EXPECT_EQ(orientation, (Quaternion{0, 0, 0.7071f, 0.7071f}));
}

TEST(EntityTest, GameObjectsAreEntitiesUnderTheirScriptNames) {
    TypeSystem& types = TypeSystem::Get();
    Class* entity = types.GetClass("entEntity");
    Class* gameObject = types.GetClass("gameObject");
    ASSERT_NE(entity, nullptr);
    ASSERT_NE(gameObject, nullptr);
    EXPECT_TRUE(gameObject->IsA(entity));
    EXPECT_EQ(types.GetClass("Entity"), entity);
    EXPECT_EQ(types.GetClass("GameObject"), gameObject);
    EXPECT_NE(types.ResolveTypeName("handle:gameObject"), nullptr);
}

TEST(EntityTest, TheGettersNeedAnEntity) {
    // The sevens show that a refused call leaves the caller's result untouched.
    Vector4 position{7, 7, 7, 7};
    ScriptArgument positionOut = Arg(position);
    Handle<GameObject> entity = MakeHandle<GameObject>();
    Function* getter = FindMethod(entity->GetType(), "GetWorldPosition");
    ASSERT_NE(getter, nullptr);
    EXPECT_FALSE(Executor()(getter, nullptr, nullptr, 0, &positionOut));
    EXPECT_EQ(position, (Vector4{7, 7, 7, 7}));
}

// Every weak release of the engine goes through the routine at its address id, where a detour
// may sit.
int detouredReleases = 0;
ReleaseWeakReferenceFn displaced = nullptr;

void CountingDetour(WeakReference* reference) {
    ++detouredReleases;
    // Passes the release on to the displaced routine; without this the weak count wouldn't fall.
    displaced(reference);
}

TEST(WeakReleaseTest, WeakHandlesReleaseThroughTheRoutinesAddress) {
    void* routine = reinterpret_cast<void*>(ResolveAddress(kReleaseWeakReferenceAddressId));
    ASSERT_NE(routine, nullptr);
    void* original = nullptr;
    ASSERT_TRUE(AttachDetour(routine, reinterpret_cast<void*>(&CountingDetour), &original));
    displaced = reinterpret_cast<ReleaseWeakReferenceFn>(original);

    Handle<GameObject> object = MakeHandle<GameObject>();
    RefCount* block = object->selfRef;
    {
        WeakHandle<GameObject> weak(object);
        // The object alone accounts for one weak count; the handle adds the second.
        EXPECT_EQ(block->weak.load(), 2);
    }
    EXPECT_EQ(detouredReleases, 1);
    EXPECT_EQ(block->weak.load(), 1);

    WeakReference reference{object.Get(), block};
    // The reference is built by hand, so its count is added by hand too; the release then brings
    // it from 2 back to 1.
    block->weak.fetch_add(1);
    ReleaseWeakReference(&reference);
    EXPECT_EQ(detouredReleases, 2);
    EXPECT_EQ(block->weak.load(), 1);
    EXPECT_EQ(reference.instance, nullptr);  // the routine empties what it released
    EXPECT_EQ(reference.refCount, nullptr);
    // Takes the detour off, so later releases in this process are no longer counted.
    ASSERT_TRUE(DetachDetour(routine));
}

}  // namespace
