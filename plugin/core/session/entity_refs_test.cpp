/*
 * Checks the reference table against real engine objects, reading their strong and weak counts
 * directly. Most tests use a table of their own, and the last one uses the process-wide table with
 * the engine's release routine hooked to count its calls. The in-process loader has to be set up
 * first, because the table finds the release routine through it. The checks follow an id from Hold
 * to Drop or Clear, including reused slots, dead objects and a lock racing with the last release.
 */
#include "plugin/core/session/entity_refs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/engine/address_table.h"
#include "platform/engine/class_type.h"
#include "platform/engine/code_stub.h"
#include "platform/engine/entity.h"
#include "platform/engine/type_system.h"
#include "tests/support/in_process_loader.h"

namespace Vantorel {
namespace {

using Engine::Handle;
using Engine::IScriptable;

Handle<IScriptable> NewObject() { return Engine::MakeHandle<Engine::GameObject>(); }

uint32_t IndexOf(uint64_t id) { return static_cast<uint32_t>(id); }
uint32_t GenerationOf(uint64_t id) { return static_cast<uint32_t>(id >> 32); }

class HeldReferencesTest : public testing::Test {
protected:
    void SetUp() override {
        TestSupport::UseInProcessLoader();
        // An object's class comes from the engine's type system; a test run alone must build it
        // before it asks an object for its type.
        Engine::TypeSystem::Get();
    }
    // Made without a release routine, so it looks one up at its first release. It has no
    // destructor that releases anything: a test must drop or clear what it holds, or the counter
    // blocks stay behind.
    HeldReferences table;
};

TEST_F(HeldReferencesTest, AnEmptyHandleAndTheZeroIdHoldNothing) {
    EXPECT_EQ(table.Hold({}), 0u);
    EXPECT_FALSE(table.Lock(0));
    EXPECT_TRUE(table.Expired(0));
    table.Drop(0);
    EXPECT_EQ(table.LiveCount(), 0u);
}

TEST_F(HeldReferencesTest, HoldsWeaklyAndLocksToTheSameObject) {
    Handle<IScriptable> object = NewObject();
    Engine::RefCount* block = object.refCount;
    uint64_t id = table.Hold(object);
    EXPECT_GT(id, 0xFFFFFFFFull);  // a generation is never 0
    EXPECT_EQ(IndexOf(id), 0u);
    // The strong references together account for one weak count, and the table adds the second.
    // After the Drop below the count is back at 1 while the object still lives.
    EXPECT_EQ(block->weak.load(), 2);
    EXPECT_EQ(block->strong.load(), 1);
    EXPECT_FALSE(table.Expired(id));
    {
        Handle<IScriptable> locked = table.Lock(id);
        EXPECT_EQ(locked.Get(), object.Get());
        // The locked handle counts as an owner for as long as it exists; leaving the block gives
        // that count back.
        EXPECT_EQ(block->strong.load(), 2);
    }
    EXPECT_EQ(block->strong.load(), 1);
    table.Drop(id);
    EXPECT_EQ(block->weak.load(), 1);
    EXPECT_EQ(table.LiveCount(), 0u);
}

TEST_F(HeldReferencesTest, AReusedSlotGetsANewGenerationAndTheOldIdStaysDead) {
    Handle<IScriptable> first = NewObject();
    Handle<IScriptable> second = NewObject();
    uint64_t old = table.Hold(first);
    table.Drop(old);
    uint64_t reused = table.Hold(second);
    // The same index with another generation is what tells the two ids apart. Without the second
    // check, the old id would lead to the second object.
    EXPECT_EQ(IndexOf(reused), IndexOf(old));
    EXPECT_NE(GenerationOf(reused), GenerationOf(old));
    EXPECT_FALSE(table.Lock(old));
    EXPECT_TRUE(table.Expired(old));
    table.Drop(old);  // ignored: the slot belongs to the new id
    EXPECT_EQ(table.LiveCount(), 1u);
    EXPECT_EQ(table.Lock(reused).Get(), second.Get());
    // Adding 1 changes only the lower half of the id. It names index 1, which this table with its
    // single slot does not have.
    EXPECT_FALSE(table.Lock(reused + 1));  // another index
    table.Drop(reused);
}

TEST_F(HeldReferencesTest, AnObjectTheGameDestroyedIsExpiredWhileItsSlotIsStillHeld) {
    Handle<IScriptable> object = NewObject();
    Engine::RefCount* block = object.refCount;
    uint64_t id = table.Hold(object);
    object.Reset();  // the last strong reference: the object is gone, its counters stay
    EXPECT_TRUE(table.Expired(id));
    EXPECT_FALSE(table.Lock(id));
    EXPECT_EQ(block->strong.load(), 0);
    // A dead object does not free its slot by itself. The slot counts as live until its owner
    // drops the id.
    EXPECT_EQ(table.LiveCount(), 1u);
    table.Drop(id);  // frees the counter block (the leak check sees it otherwise)
    EXPECT_EQ(table.LiveCount(), 0u);
}

TEST_F(HeldReferencesTest, ClearReleasesEverythingAndReusesTheHighestIndexFirst) {
    std::vector<Handle<IScriptable>> objects{NewObject(), NewObject(), NewObject()};
    std::vector<uint64_t> ids;
    for (const auto& object : objects) ids.push_back(table.Hold(object));
    table.Clear();
    EXPECT_EQ(table.LiveCount(), 0u);
    for (size_t i = 0; i < ids.size(); ++i) {
        EXPECT_TRUE(table.Expired(ids[i]));
        // Back to the one count that belongs to the strong side, so Clear released each reference
        // exactly once.
        EXPECT_EQ(objects[i].refCount->weak.load(), 1);
    }
    // Clear pushed the indices 0, 1, 2 and Hold takes from the back, which gives 2, 1, 0. The
    // fourth call finds the list empty and adds slot 3. All four hold the same object, which gets
    // a slot for each call.
    EXPECT_EQ(IndexOf(table.Hold(objects[0])), 2u);
    EXPECT_EQ(IndexOf(table.Hold(objects[0])), 1u);
    EXPECT_EQ(IndexOf(table.Hold(objects[0])), 0u);
    EXPECT_EQ(IndexOf(table.Hold(objects[0])), 3u);  // a new slot once the free list is empty
    table.Clear();
}

// A lock racing with the last strong release either keeps the object alive or gets nothing; it
// never hands out an object that is being destroyed (the sanitizer sees a use after free).
TEST_F(HeldReferencesTest, ALockNeverRevivesADyingObject) {
    // One round may miss the narrow moment between the last release and a lock, so the race is run
    // many times.
    for (int round = 0; round < 200; ++round) {
        Handle<IScriptable> object = NewObject();
        uint64_t id = table.Hold(object);
        std::atomic<bool> go{false};
        std::thread locker([&] {
            // Spins until the main thread is ready to let go of the object, so that both sides
            // start as close together as possible.
            while (!go.load()) {
            }
            // Ends at the first empty handle. If the main thread resets while a locked handle
            // exists, that handle is the last strong reference and the object is destroyed on this
            // thread.
            while (Handle<IScriptable> locked = table.Lock(id)) {
                EXPECT_EQ(locked.Get()->GetType()->Name(), "gameObject");
            }
        });
        go = true;
        object.Reset();
        locker.join();
        EXPECT_TRUE(table.Expired(id));
        table.Drop(id);
    }
}

int releasesSeen = 0;
Engine::ReleaseWeakReferenceFn engineRelease = nullptr;

// Stands in for the engine's routine and passes the call on through the pointer the hook returned.
// Calling the hooked routine by its own address would lead back here without end.
void CountRelease(Engine::WeakReference* reference) {
    ++releasesSeen;
    engineRelease(reference);
}

TEST(EntityRefsTest, ThePluginsTableReleasesThroughTheEnginesRoutine) {
    TestSupport::UseInProcessLoader();
    void* routine = reinterpret_cast<void*>(Engine::ResolveAddress(Engine::kReleaseWeakReferenceAddressId));
    void* original = nullptr;
    ASSERT_TRUE(Engine::AttachDetour(routine, reinterpret_cast<void*>(&CountRelease), &original));
    engineRelease = reinterpret_cast<Engine::ReleaseWeakReferenceFn>(original);

    Handle<IScriptable> object = NewObject();
    uint64_t first = EntityRefs::Hold(object);
    // A second reference to the same object, so the Drop of the first can be shown to leave this
    // one valid.
    uint64_t second = EntityRefs::Hold(object);
    EXPECT_EQ(EntityRefs::Lock(first).Get(), object.Get());
    EntityRefs::Drop(first);
    EXPECT_EQ(releasesSeen, 1);
    EXPECT_TRUE(EntityRefs::Expired(first));
    EXPECT_FALSE(EntityRefs::Expired(second));
    EntityRefs::Clear();
    // Only the second reference was left, so Clear adds one release to the one from Drop and does
    // not release the dropped one again.
    EXPECT_EQ(releasesSeen, 2);
    EXPECT_TRUE(EntityRefs::Expired(second));
    EXPECT_EQ(object.refCount->weak.load(), 1);
    // The hook changes a routine shared by the whole process, so it is removed before other tests
    // release references through it.
    ASSERT_TRUE(Engine::DetachDetour(routine));
}

}  // namespace
}  // namespace Vantorel
