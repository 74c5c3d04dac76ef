/*
 * Checks handle counting with a class that counts its living instances. The counter is shared by
 * the tests, and their local handles bring it back to 0 as they go out of scope. The last test
 * copies handles through the type system's untyped interface instead of the templates.
 */
#include "platform/engine/handle.h"

#include <gtest/gtest.h>

#include "platform/engine/handle_type.h"
#include "platform/engine/type_system.h"

namespace {

int alive = 0;

class Tracked : public Engine::IScriptable {
public:
    Tracked() { ++alive; }
    ~Tracked() override { --alive; }
    Engine::Class* GetNativeType() override { return Engine::TypeSystem::Get().GetClass("IScriptable"); }
};

TEST(HandleTest, AWeakHandleNoLongerLocksAfterTheLastStrongRelease) {
    Engine::WeakHandle<Tracked> weak;
    {
        Engine::Handle<Tracked> strong = Engine::MakeHandle<Tracked>();
        Engine::Handle<Tracked> second = strong;
        weak = strong;
        EXPECT_EQ(strong->selfRef->strong.load(), 2);
        strong.Reset();
        // After the reset only `second` counts, so the lock raises strong from 1 to 2; both
        // handles go at the closing brace.
        Engine::Handle<Tracked> locked = weak.Lock();
        EXPECT_TRUE(locked);
        EXPECT_EQ(alive, 1);
    }
    EXPECT_EQ(alive, 0);
    EXPECT_TRUE(weak.Expired());
    EXPECT_FALSE(weak.Lock());
    // The counter block outlives the object while a weak reference holds it (ASan checks the rest).
    EXPECT_EQ(weak.refCount->strong.load(), 0);
}

TEST(HandleTest, AHandleFromTheRawObjectSharesItsCounters) {
    Engine::Handle<Tracked> first = Engine::MakeHandle<Tracked>();
    // The object's selfRef leads to the existing block, so the count becomes 2. A second block
    // would let each handle destroy the object by itself.
    Engine::Handle<Tracked> again(first.Get());
    EXPECT_EQ(again.refCount, first.refCount);
    first.Reset();
    EXPECT_EQ(alive, 1);
    again.Reset();
    EXPECT_EQ(alive, 0);
}

TEST(HandleTest, AssigningAHandleValueReleasesTheOneBefore) {
    auto* type = static_cast<Engine::HandleType*>(Engine::TypeSystem::Get().ResolveTypeName("handle:IScriptable"));
    ASSERT_NE(type, nullptr);
    Engine::Handle<Engine::IScriptable> slot = Engine::MakeHandle<Tracked>();
    Engine::Handle<Engine::IScriptable> replacement = Engine::MakeHandle<Tracked>();
    EXPECT_EQ(alive, 2);
    // The copy drops the only strong reference to slot's first object, so that object dies here.
    type->Assign(&slot, &replacement);
    EXPECT_EQ(alive, 1);
    EXPECT_EQ(slot.Get(), replacement.Get());
    EXPECT_EQ(type->Referent(&slot), replacement.Get());
}

}  // namespace
