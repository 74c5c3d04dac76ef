/*
 * Gives each game instance a container of script-declared systems and carries lifecycle events to
 * them. Attaching fills the container, stores it in the instance and only then raises the attach
 * method; detaching raises its method first and drops the container afterwards. The script natives
 * and FindScriptableSystem both scan that container by name. RegisterScriptSystemTypes must run
 * before any of this, because attaching picks classes by comparing them with scriptableClass. Log
 * lines take a separate path, through one process-wide listener behind a mutex.
 */
#include "platform/engine/script_systems.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

#include "platform/engine/class_type.h"
#include "platform/engine/game_instance.h"
#include "platform/engine/game_methods.h"
#include "platform/engine/game_world.h"
#include "platform/engine/memory.h"
#include "platform/engine/stack_frame.h"
#include "platform/engine/type_system.h"
#include "platform/engine/value_types.h"

namespace Engine {
namespace {

// The container of a game instance's scriptable systems, by full class name (kept hashed: the
// scripts look systems up several times a frame).
class SystemsContainer final : public IScriptable {
public:
    Class* GetNativeType() override;
    std::vector<std::pair<CName, Handle<IScriptable>>> systems;  // in full-name order
};

// Carries no fields: it exists so that the attach handlers receive an argument of the type they
// declare.
class PlayerAttachRequest final : public IScriptable {
public:
    Class* GetNativeType() override;
};

// Null until RegisterScriptSystemTypes fills them; the GetNativeType overrides below hand them
// out.
Class* scriptableClass = nullptr;
Class* containerClass = nullptr;
Class* requestClass = nullptr;

struct LogListener {
    std::mutex mutex;
    ScriptLogListener listener;
};

// Allocated once and never deleted, so a line logged while static objects are being destroyed
// still finds a live mutex.
LogListener& Listener() {
    static LogListener* listener = new LogListener();
    return *listener;
}

// Null without an instance, and null while the instance has no container. The cast is unchecked:
// scriptableSystems has to hold a SystemsContainer or nothing, which is how
// AttachScriptableSystems sets it.
SystemsContainer* ContainerOf(GameInstance* instance) {
    return instance ? static_cast<SystemsContainer*>(instance->scriptableSystems.Get()) : nullptr;
}

void RaiseOnEach(GameInstance& instance, GameMethod method, std::span<const ScriptArgument> arguments) {
    SystemsContainer* container = ContainerOf(&instance);
    if (!container) return;
    // A copy: a system may look others up while it handles the call.
    std::vector<Handle<IScriptable>> systems;
    for (const auto& [name, system] : container->systems) systems.push_back(system);
    // The copied handles also keep each system alive to the end of the loop, even if a handler
    // causes the container to be dropped.
    for (const Handle<IScriptable>& system : systems) RaiseGameMethod(method, system.Get(), arguments);
}

// --- natives ---

void GetGameInstanceGlobal(IScriptable*, StackFrame* frame, void* result, IType*) {
    // Done before the result is looked at, so the frame moves past the call's arguments even when
    // the caller wants no value.
    frame->SkipEndOfArguments();
    if (result) *static_cast<ScriptGameInstance*>(result) = {CurrentGameInstance(), nullptr};
}

void GameSystemGetGameInstance(IScriptable* context, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    if (result) *static_cast<ScriptGameInstance*>(result) = {static_cast<IGameSystem*>(context)->gameInstance, nullptr};
}

void ScriptableGetGameInstance(IScriptable* context, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    if (result) *static_cast<ScriptGameInstance*>(result) = {static_cast<ScriptableSystem*>(context)->game, nullptr};
}

void GetScriptableSystemsContainer(IScriptable*, StackFrame* frame, void* result, IType*) {
    ScriptGameInstance game{};
    frame->ReadArgument(&game);
    frame->SkipEndOfArguments();
    // Without an instance the result keeps whatever the caller prepared; nothing is written to it.
    if (result && game.instance) *static_cast<Handle<IScriptable>*>(result) = game.instance->scriptableSystems;
}

// Compares hashed names one by one and copies out the first match. An unknown name leaves the
// caller's result as it was, and so does a call without a result slot, which returns once the
// argument has been read.
void ContainerGet(IScriptable* context, StackFrame* frame, void* result, IType*) {
    CName name;
    frame->ReadArgument(&name);
    frame->SkipEndOfArguments();
    if (!result) return;
    for (const auto& [systemName, system] : static_cast<SystemsContainer*>(context)->systems) {
        if (systemName != name) continue;
        *static_cast<Handle<IScriptable>*>(result) = system;
        return;
    }
}

void LogChannel(IScriptable*, StackFrame* frame, void*, IType*) {
    CName channel;
    String text;
    // Arguments must be read in the order the function declares them, here the channel and then
    // the text, because each read advances the frame.
    frame->ReadArgument(&channel);
    frame->ReadArgument(&text);
    frame->SkipEndOfArguments();
    WriteScriptLog(channel, text);
}

template <class T>
Class* RegisterNativeClass(TypeSystem& types, const char* name, const char* scriptName, Class* parent) {
    // Registering again returns the class from the first time, so pointers already handed out stay
    // valid and the script alias is not set a second time.
    if (Class* known = types.GetClass(CName(name))) return known;
    auto* type = NewTypeObject<NativeClass<T>>(name);  // lives as long as the process
    type->parent = parent;
    type->flags = kClassNative;
    types.RegisterType(type, types.NextAsyncTypeId());
    if (scriptName) {
        // The alias goes in both directions: scripts find the class by its script name, and the
        // native name can be turned back into the script one.
        types.SetScriptToNative(scriptName, name);
        types.SetNativeToScript(name, scriptName);
    }
    return type;
}

// Creates a native function and files it by kind. The owner may be null only for globals, as the
// other kinds are added to it. resultType must not be null, since its first character is read to
// tell whether there is a result.
void AddNative(TypeSystem& types, Class* owner, FunctionKind kind, const char* name, NativeHandler handler,
               std::initializer_list<const char*> parameters, const char* resultType) {
    uint32_t flags = kFunctionNative | (kind == FunctionKind::Member ? 0u : uint32_t{kFunctionStatic});
    Function* function = types.CreateFunction(kind, owner, name, name, handler, flags);
    for (const char* parameter : parameters) function->AddParam(parameter, "arg");
    if (*resultType) function->SetReturnType(resultType);
    if (kind == FunctionKind::Global) {
        types.RegisterFunction(function);
    } else if (kind == FunctionKind::Static) {
        owner->AddStaticFunction(function);
    } else {
        owner->AddFunction(function);
    }
}

}  // namespace

Class* ScriptableSystem::GetNativeType() { return scriptableClass; }
Class* SystemsContainer::GetNativeType() { return containerClass; }
Class* PlayerAttachRequest::GetNativeType() { return requestClass; }

// Searches the current game instance only, so a system of another instance is not found. Without a
// current instance or a container the answer is an empty handle.
Handle<IScriptable> FindScriptableSystem(CName fullName) {
    SystemsContainer* container = ContainerOf(CurrentGameInstance());
    if (!container) return {};
    for (const auto& [name, system] : container->systems) {
        if (CName(name) == fullName) return system;
    }
    return {};
}

void WriteScriptLog(CName channel, const std::string& text) {
    LogListener& listener = Listener();
    std::lock_guard lock(listener.mutex);
    // The listener runs with the mutex held, so calls never overlap. It must not write to this log
    // or install another listener from inside its call, as that would lock the same mutex twice.
    // With no listener the line is dropped.
    if (listener.listener) listener.listener(channel, text);
}

// Waits for a running call to finish; after the return the former listener is not called again. An
// empty function turns the output off.
void SetScriptLogListener(ScriptLogListener listener) {
    LogListener& log = Listener();
    std::lock_guard lock(log.mutex);
    log.listener = std::move(listener);
}

void RegisterScriptSystemTypes(TypeSystem& types) {
    Class* scriptable = types.GetClass("IScriptable");
    // The classes come before the functions, because the functions use them as owners and name
    // them in their signatures. IScriptable, ScriptGameInstance and gameIGameSystem must be
    // registered already.
    scriptableClass = RegisterNativeClass<ScriptableSystem>(types, "gameScriptableSystem", "ScriptableSystem", scriptable);
    containerClass = RegisterNativeClass<SystemsContainer>(types, "gameScriptableSystemsContainer", "ScriptableSystemsContainer", scriptable);
    requestClass = RegisterNativeClass<PlayerAttachRequest>(types, "gamePlayerAttachRequest", "PlayerAttachRequest", scriptable);
    Class* game = types.GetClass("ScriptGameInstance");
    AddNative(types, nullptr, FunctionKind::Global, "GetGameInstance", &GetGameInstanceGlobal, {}, "ScriptGameInstance");
    AddNative(types, nullptr, FunctionKind::Global, "LogChannel", &LogChannel, {"CName", "String"}, "");
    AddNative(types, types.GetClass("gameIGameSystem"), FunctionKind::Member, "GetGameInstance", &GameSystemGetGameInstance, {},
              "ScriptGameInstance");
    AddNative(types, scriptableClass, FunctionKind::Member, "GetGameInstance", &ScriptableGetGameInstance, {}, "ScriptGameInstance");
    AddNative(types, containerClass, FunctionKind::Member, "Get", &ContainerGet, {"CName"}, "handle:gameScriptableSystem");
    AddNative(types, game, FunctionKind::Static, "GetScriptableSystemsContainer", &GetScriptableSystemsContainer,
              {"ScriptGameInstance"}, "handle:gameScriptableSystemsContainer");
}

void AttachScriptableSystems(GameInstance& instance) {
    Handle<SystemsContainer> container(NewTypeObject<SystemsContainer>());
    for (Class* type : TypeSystem::Get().Classes()) {  // ordered by name
        // The ScriptClass test leaves out the native gameScriptableSystem itself, which also
        // passes IsA. Abstract script classes serve only as parents and get no instance.
        if (!dynamic_cast<ScriptClass*>(type) || !type->IsA(scriptableClass) || (type->flags & kClassAbstract)) continue;
        Handle<IScriptable> system(type->CreateInstance());
        // Set before any attach method runs, so GetGameInstance already works inside the handler.
        static_cast<ScriptableSystem*>(system.Get())->game = &instance;
        // The container keeps the order of the class list, and events follow it: for classes A.One
        // and B.Two, A.One is called first every time.
        container->systems.emplace_back(CName(type->Name()), std::move(system));
    }
    // Has to come before the raise: RaiseOnEach reads the container from the instance, and a
    // handler may look up its fellow systems there.
    instance.scriptableSystems = container;
    RaiseOnEach(instance, GameMethod::SystemAttached, {});
}

void DetachScriptableSystems(GameInstance& instance) {
    // Raised while the container is still in place, so handlers can reach the other systems during
    // their own shutdown.
    RaiseOnEach(instance, GameMethod::SystemDetached, {});
    instance.scriptableSystems.Reset();
}

void NotifyPlayerAttached(const Handle<PlayerPuppet>&) {
    GameInstance* instance = CurrentGameInstance();
    if (!instance) return;
    Handle<IScriptable> request(NewTypeObject<PlayerAttachRequest>());
    // The argument holds the address of the local handle, so request has to outlive the raise
    // below. All systems receive the same request object.
    ScriptArgument argument{TypeSystem::Get().ResolveTypeName("handle:gamePlayerAttachRequest"), &request};
    RaiseOnEach(*instance, GameMethod::PlayerAttached, std::span<const ScriptArgument>(&argument, 1));
}

}  // namespace Engine
