/*
 * Exercises the process-wide type system: callback passes, class lookup by native and script name,
 * and functions and properties put on a class. The tests work on one shared instance and take
 * nothing they register back out, so each registers its classes under names of its own. Widget is
 * the native class behind both registered test classes.
 */
#include "platform/engine/type_system.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/handle_type.h"
#include "platform/engine/memory.h"

namespace {

using Engine::TypeSystem;

// The callbacks are plain functions without captured state, so they report the order they ran in
// through this log.
std::vector<std::string> passLog;

void FirstStep() { passLog.push_back("first"); }
void LateStep() { passLog.push_back("late"); }
// Hands over LateStep while the pass that runs this very callback is still under way.
void RearmingStep() {
    passLog.push_back("rearming");
    TypeSystem::Get().AddPostRegisterCallback(&LateStep);
}
void RegisterStep() { passLog.push_back("register"); }

TEST(TypeSystemTest, ACallbackHandedOverDuringAPassRunsInTheNextPassOfItsKind) {
    TypeSystem& types = TypeSystem::Get();
    passLog.clear();
    types.AddPostRegisterCallback(&FirstStep);
    types.AddPostRegisterCallback(&RearmingStep);
    types.AddRegisterCallback(&RegisterStep);

    // FirstStep and RearmingStep make two; LateStep, added in mid-pass, is neither run nor
    // counted. The exact number also needs the shared instance to hold no other pending
    // post-register callback at this point.
    EXPECT_EQ(types.RunPostRegisterPass(), 2u);
    EXPECT_EQ(passLog, (std::vector<std::string>{"first", "rearming"}));

    EXPECT_EQ(types.RunRegisterPass(), 1u);  // another kind of pass does not run it
    EXPECT_EQ(passLog.back(), "register");

    // LateStep runs once and is used up: this pass returns 1, the following one 0.
    EXPECT_EQ(types.RunPostRegisterPass(), 1u);
    EXPECT_EQ(passLog.back(), "late");
    EXPECT_EQ(types.RunPostRegisterPass(), 0u);
}

class Widget : public Engine::IScriptable {
public:
    // Looked up by name at each call, so an instance knows its class only once that name is
    // registered.
    Engine::Class* GetNativeType() override { return TypeSystem::Get().GetClass("TypeSystemTestWidget"); }
    int32_t value = 5;
};

TEST(TypeSystemTest, RegisteredClassesAreFoundByNativeAndScriptName) {
    TypeSystem& types = TypeSystem::Get();
    EXPECT_EQ(types.GetType("TypeSystemTestWidget"), nullptr);

    auto* widget = Engine::NewTypeObject<Engine::NativeClass<Widget>>("TypeSystemTestWidget");
    uint32_t first = types.NextAsyncTypeId();
    types.RegisterType(widget, types.NextAsyncTypeId());
    // With a first id of 10 the widget took 11, so the next one must be 12 or more.
    EXPECT_GT(types.NextAsyncTypeId(), first + 1);

    types.SetScriptToNative("Test.Widget", "TypeSystemTestWidget");
    EXPECT_EQ(types.GetClass("TypeSystemTestWidget"), widget);
    EXPECT_EQ(types.GetClass("Test.Widget"), widget);
    EXPECT_EQ(types.GetClass("Bool"), nullptr);  // a type, but no class
    EXPECT_NE(types.GetType("Bool"), nullptr);

    Engine::IScriptable* instance = widget->CreateInstance();
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->GetType(), widget);
    // The 5 comes from the member initializer, which shows that the constructor ran and the memory
    // was not merely zeroed.
    EXPECT_EQ(static_cast<Widget*>(instance)->value, 5);
    // Destruction and release are two steps here: the destructor is called by hand, then the
    // memory goes back through the type allocator's own function.
    instance->~IScriptable();
    Engine::FreeTypeObject(instance);
    EXPECT_EQ(types.GetClass("IScriptable")->CreateInstance(), nullptr);
}

TEST(TypeSystemTest, FunctionsReplaceByFullNameAndDropUnknownTypes) {
    TypeSystem& types = TypeSystem::Get();
    auto* owner = Engine::NewTypeObject<Engine::NativeClass<Widget>>("TypeSystemTestOwner");
    types.RegisterType(owner, types.NextAsyncTypeId());

    // One string serves as both full and short name, so two calls with "Send" give two functions
    // that collide.
    auto create = [&](const char* name) {
        return types.CreateFunction(Engine::FunctionKind::Member, owner, name, name, nullptr, Engine::kFunctionNative);
    };
    Engine::Function* first = create("Send");
    owner->AddFunction(first);
    owner->AddFunction(create("Other"));
    Engine::Function* second = create("Send");
    // A refused parameter leaves the list as it was: four calls, two accepted, so the handle
    // parameter ends up at index 1.
    EXPECT_TRUE(second->AddParam("String", "arg"));
    EXPECT_FALSE(second->AddParam("NoSuchType", "arg"));
    EXPECT_TRUE(second->AddParam("handle:TypeSystemTestOwner", "arg"));
    EXPECT_FALSE(second->AddParam("handle:NoSuchClass", "arg"));
    // Bool is a type but no class, so no weak handle to it can be formed and the return type stays
    // null.
    EXPECT_FALSE(second->SetReturnType("whandle:Bool"));
    owner->AddFunction(second);

    ASSERT_EQ(owner->Functions().size(), 2u);
    // The second "Send" takes over slot 0 of the first instead of going behind "Other".
    EXPECT_EQ(owner->Functions()[0], second);
    EXPECT_EQ(owner->FindFunction("Send"), second);
    ASSERT_EQ(second->Params().size(), 2u);
    EXPECT_EQ(second->Params()[1].type->Name(), "handle:TypeSystemTestOwner");
    EXPECT_EQ(static_cast<Engine::HandleType*>(second->Params()[1].type)->Inner(), owner);
    EXPECT_EQ(second->ReturnType(), nullptr);

    EXPECT_TRUE(owner->AddProperty("Bool", "FullyConnected", 16));
    EXPECT_FALSE(owner->AddProperty("NoSuchType", "broken", 24));
    EXPECT_EQ(owner->Properties().size(), 1u);
}

}  // namespace
