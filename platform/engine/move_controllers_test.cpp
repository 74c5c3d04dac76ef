// An entity's move controller is given back (slots 17 and 1) while the entity is still whole:
// engine threads step it until then, and must never meet an entity whose destructors have begun.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/engine/address_table.h"
#include "platform/engine/game_instance.h"
#include "platform/engine/game_world.h"
#include "platform/engine/move_controllers.h"

namespace {

using namespace Engine;

// What the controller saw of its entity when the engine gave it back.
struct GivenBack {
    int deletes = 0;
    Class* entityClass = nullptr;
    Vector4 entityAt{};
};
// The table's operations are plain functions with no test object to write to, so they record here;
// SetUp and each round of the loop reset it.
GivenBack givenBack;

// Has the shape the engine expects of a controller: the table pointer at +0, then 0x40 bytes
// covering +0x08 to +0x47, so the writes at +0x10 and +0x20 stay inside the object.
struct TestController {
    const void* const* table;
    uint8_t reserved[0x40];  // the engine writes the owner at +0x10 and the attached flag at +0x20
};

// Reaches the entity through the owner at +0x10. GetNativeType is virtual, so once a derived
// destructor had finished it would answer for a base class; that is how a late call shows. Nothing
// is freed, because the controller lives on the test's stack.
void* ENGINE_CALL DeleteController(void* controller) {
    auto* component = *reinterpret_cast<MoveComponent**>(static_cast<uint8_t*>(controller) + 0x10);
    ++givenBack.deletes;
    givenBack.entityClass = component->owner->GetNativeType();
    givenBack.entityAt = component->owner->WorldPosition();
    return controller;
}
bool ENGINE_CALL OwnerChanged(void*, void*, const Handle<Entity>*) { return true; }
void ENGINE_CALL Bind(void*, void*, void*, void*) {}
void ENGINE_CALL Unbind(void*, void*, void*, void*) {}

// Slots not set here stay null, among them 3, 4 and 8, which a step calls, so no step may run
// while this controller is installed.
const void* const* ControllerTable() {
    static const auto* table = [] {
        static const void* slots[kControllerSlots] = {};
        slots[1] = reinterpret_cast<const void*>(&DeleteController);
        slots[15] = reinterpret_cast<const void*>(&OwnerChanged);
        slots[16] = reinterpret_cast<const void*>(&Bind);
        slots[17] = reinterpret_cast<const void*>(&Unbind);
        return slots;
    }();
    return table;
}

class MoveControllerTest : public testing::Test {
protected:
    void SetUp() override {
        StartEngine();
        CreateGameInstance();
        givenBack = {};
    }
    void TearDown() override { StopEngine(); }
};

TEST_F(MoveControllerTest, AnEntitysControllerIsGivenBackBeforeItsDestructionBegins) {
    using SetFn = bool(ENGINE_CALL*)(MoveComponent*, void*);
    auto setController = reinterpret_cast<SetFn>(ResolveAddress(kSetControllerId));
    struct Kind {
        const char* name;
        Handle<Entity> (*make)();
    };
    const std::vector<Kind> kinds = {
        {"entity", [] { return Handle<Entity>(MakeHandle<Entity>()); }},
        {"game object", [] { return Handle<Entity>(MakeHandle<GameObject>()); }},
        {"character", [] { return Handle<Entity>(MakeHandle<NPCPuppet>()); }},
        {"vehicle", [] { return Handle<Entity>(MakeHandle<VehicleObject>()); }},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        givenBack = {};
        // Declared before the entity, so that it outlives it: if the ASSERT below returns early,
        // the entity's end still calls into a live controller.
        TestController controller{ControllerTable(), {}};
        Handle<Entity> entity = kind.make();
        entity->SetWorldPosition({3, -4, 5, 1});
        Class* madeAs = entity->GetNativeType();
        ASSERT_TRUE(setController(AddLocomotion(*entity.Get()), &controller));

        // Drops the test's only handle; the checks below rely on the destruction having run by the
        // time this returns.
        entity = {};

        EXPECT_EQ(givenBack.deletes, 1);
        EXPECT_EQ(givenBack.entityClass, madeAs) << "the entity was still its own kind";
        EXPECT_EQ(givenBack.entityAt, (Vector4{3, -4, 5, 1})) << "its transform was still there";
    }
}

}  // namespace
