#include "platform/engine/state_machines.h"

#include <cstddef>

#include "platform/engine/native_class.h"
#include "platform/engine/type_system.h"

namespace Engine {
namespace {

Class* contextClass = nullptr;
Class* interfaceClass = nullptr;

class StateContext final : public IScriptable {
public:
    Class* GetNativeType() override { return contextClass; }
};

class StateScriptInterface final : public IScriptable {
public:
    Class* GetNativeType() override { return interfaceClass; }
    WeakHandle<IScriptable> owner;
    WeakHandle<IScriptable> executionOwner;
};

}  // namespace

Handle<IScriptable> NewStateContext() { return Handle<IScriptable>(MakeHandle<StateContext>()); }

Handle<IScriptable> NewStateScriptInterface(const Handle<IScriptable>& owner, const Handle<IScriptable>& executionOwner) {
    Handle<StateScriptInterface> scriptInterface = MakeHandle<StateScriptInterface>();
    scriptInterface->owner = WeakHandle<IScriptable>(owner);
    scriptInterface->executionOwner = WeakHandle<IScriptable>(executionOwner);
    return Handle<IScriptable>(scriptInterface);
}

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
    interfaceClass = RegisterNativeClass<StateScriptInterface>(types, "StateGameScriptInterface", scriptable);
    interfaceClass->AddProperty("whandle:gameObject", "owner", offsetof(StateScriptInterface, owner));
    interfaceClass->AddProperty("whandle:gameObject", "executionOwner", offsetof(StateScriptInterface, executionOwner));
}
#pragma GCC diagnostic pop

}  // namespace Engine
