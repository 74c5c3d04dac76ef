/*
 * Makes the native objects that a script state works with, and the states themselves from a class
 * name. The context maps the hash of a parameter's name to a Bool, which scripts write and read
 * through two native functions; the script interface carries two weak handles that scripts see as
 * properties. RegisterStateMachineTypes has to run before scripts use these objects, because they
 * report their class from pointers that it sets.
 */
#include "platform/engine/state_machines.h"

#include <cstddef>
#include <unordered_map>
#include <vector>

#include "platform/engine/native_class.h"
#include "platform/engine/native_function.h"
#include "platform/engine/stack_frame.h"
#include "platform/engine/struct_type.h"
#include "platform/engine/type_system.h"

namespace Engine {
namespace {

Class* contextClass = nullptr;
Class* interfaceClass = nullptr;

class StateContext final : public IScriptable {
public:
    Class* GetNativeType() override { return contextClass; }
    std::unordered_map<uint64_t, bool> permanentBools;  // by the parameter's name
};

// A parameter as the game answers it: "valid" false for one never set.
struct StateResultBool {
    bool value = false;
    bool valid = false;
};

// Setting false still makes an entry: a later read gives value false with valid true, while a name
// never set gives false for both. Setting a name again overwrites its value.
void SetPermanentBoolParameter(IScriptable* context, StackFrame* frame, void*, IType*) {
    CName name;
    bool value = false;
    frame->ReadArgument(&name);
    frame->ReadArgument(&value);
    frame->SkipEndOfArguments();
    static_cast<StateContext*>(context)->permanentBools[name.hash] = value;
}

void GetPermanentBoolParameter(IScriptable* context, StackFrame* frame, void* result, IType*) {
    CName name;
    frame->ReadArgument(&name);
    frame->SkipEndOfArguments();
    // Checked only after the argument is consumed, so the frame moves past the call even when no
    // result is wanted.
    if (!result) return;
    const auto& bools = static_cast<StateContext*>(context)->permanentBools;
    // find leaves the map unchanged; the index operator would add the name and make it count as
    // set at the next read.
    auto found = bools.find(name.hash);
    *static_cast<StateResultBool*>(result) = found == bools.end() ? StateResultBool{} : StateResultBool{found->second, true};
}

// Describes StateResultBool to the type system. Struct values are copied by their listed fields,
// so a field added to the C++ struct must be listed here too or it is lost in copies.
void RegisterStateResultBool(TypeSystem& types) {
    std::vector<Property> fields = {
        {"value", types.GetType("Bool"), static_cast<uint32_t>(offsetof(StateResultBool, value))},
        {"valid", types.GetType("Bool"), static_cast<uint32_t>(offsetof(StateResultBool, valid))},
    };
    // Lives as long as the process.
    types.RegisterType(new StructType("StateResultBool", sizeof(StateResultBool), alignof(StateResultBool), std::move(fields)),
                       types.NextAsyncTypeId());
}

// The handles are weak, so the interface does not keep the owner or the puppet alive, and either
// may be gone by the time a script asks.
class StateScriptInterface final : public IScriptable {
public:
    Class* GetNativeType() override { return interfaceClass; }
    WeakHandle<IScriptable> owner;
    WeakHandle<IScriptable> executionOwner;
};

}  // namespace

Handle<IScriptable> NewStateContext() { return Handle<IScriptable>(MakeHandle<StateContext>()); }

// Takes strong handles but stores weak ones: the caller must hold both objects for as long as the
// state is to reach them.
Handle<IScriptable> NewStateScriptInterface(const Handle<IScriptable>& owner, const Handle<IScriptable>& executionOwner) {
    Handle<StateScriptInterface> scriptInterface = MakeHandle<StateScriptInterface>();
    scriptInterface->owner = WeakHandle<IScriptable>(owner);
    scriptInterface->executionOwner = WeakHandle<IScriptable>(executionOwner);
    return Handle<IScriptable>(scriptInterface);
}

// Looks the class up on each call and keeps no pointer to it. The returned handle holds the new
// instance.
Handle<IScriptable> NewState(const char* className) {
    Class* type = TypeSystem::Get().GetClass(className);
    return type ? Handle<IScriptable>(type->CreateInstance()) : Handle<IScriptable>();
}

// The properties of the engine's objects lie where the C++ layout puts them.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void RegisterStateMachineTypes(TypeSystem& types) {
    Class* scriptable = types.GetClass("IScriptable");
    contextClass = RegisterNativeClass<StateContext>(types, "StateContext", scriptable);
    // Has to come before GetPermanentBoolParameter is added, whose signature names this struct as
    // its result.
    RegisterStateResultBool(types);
    AddNativeFunction(FunctionKind::Member, contextClass, "SetPermanentBoolParameter", &SetPermanentBoolParameter, {"CName", "Bool"}, "");
    AddNativeFunction(FunctionKind::Member, contextClass, "GetPermanentBoolParameter", &GetPermanentBoolParameter, {"CName"}, "StateResultBool");
    interfaceClass = RegisterNativeClass<StateScriptInterface>(types, "StateGameScriptInterface", scriptable);
    // The property type must fit the C++ member at that offset: "whandle" for a WeakHandle. A
    // strong handle type here would treat the same bytes wrongly.
    interfaceClass->AddProperty("whandle:gameObject", "owner", offsetof(StateScriptInterface, owner));
    interfaceClass->AddProperty("whandle:gameObject", "executionOwner", offsetof(StateScriptInterface, executionOwner));
}
#pragma GCC diagnostic pop

}  // namespace Engine
