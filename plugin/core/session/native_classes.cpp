#include "plugin/core/session/native_classes.h"

#include <cstddef>
#include <string>

#include "platform/engine/memory.h"
#include "platform/engine/type_system.h"
#include "plugin/core/base/class_lookup.h"
#include "plugin/core/base/registrar.h"
#include "plugin/core/features/player_action_tracker.h"
#include "plugin/core/session/frame_features.h"
#include "plugin/core/session/global_natives.h"
#include "plugin/core/session/network_game_system_natives.h"

namespace Vantorel {
namespace {

using Engine::FunctionKind;
using Natives::Describe;
using Natives::Member;

constexpr const char* kScriptModule = "Vantorel.Network.Managers.";

Engine::Class* ScriptableClass() {
    static std::atomic<Engine::Class*> type{nullptr};
    return LookUpClassOnce(type, "IScriptable");
}

// The engine's game-system base ("IGameSystem" to the scripts).
Engine::Class* GameSystemClass() {
    static std::atomic<Engine::Class*> type{nullptr};
    return LookUpClassOnce(type, "gameIGameSystem");
}

// The class's names and base as the scripts know them.
struct ClassContract {
    const char* nativeName;
    const char* scriptName;  // after the module
    Engine::Class* (*base)();
    std::vector<Natives::NativeMethod> (*methods)();
};

const ClassContract kTracker{PlayerActionTracker::kNativeName, "PlayerActionTracker", &ScriptableClass,
                             &PlayerActionTrackerMethods};
const ClassContract kSystem{NetworkGameSystem::kNativeName, "NetworkGameSystem", &GameSystemClass,
                            &NetworkGameSystemMethods};
const ClassContract kAssembler{kAvatarAssemblerNativeName, "VantorelAvatarAssembler", &ScriptableClass,
                               &AvatarAssemblerMethods};

// The script properties live at fixed places in the system, which the scripts read directly.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
constexpr uint32_t kFullyConnectedOffset = offsetof(NetworkGameSystem, FullyConnected);
constexpr uint32_t kTrackerOffset = offsetof(NetworkGameSystem, playerActionTracker);
#pragma GCC diagnostic pop
static_assert(sizeof(std::atomic<bool>) == sizeof(bool) && std::atomic<bool>::is_always_lock_free);

void AddMethod(Engine::Class* type, const Natives::NativeMethod& method) {
    bool isStatic = method.kind == FunctionKind::Static;
    uint32_t flags = Engine::kFunctionNative | (isStatic ? uint32_t{Engine::kFunctionStatic} : 0u);
    Engine::Function* function = Engine::TypeSystem::Get().CreateFunction(method.kind, type, method.name, method.name,
                                                                           method.handler, flags);
    // A type the type system does not know is left out; the scripts' declaration then does not
    // match, which the engine reports.
    for (const char* parameter : method.parameterTypes) function->AddParam(parameter, "arg");
    if (*method.resultType) function->SetReturnType(method.resultType);
    if (isStatic) {
        type->AddStaticFunction(function);
        return;
    }
    type->AddFunction(function);
}

void DescribeClass(Engine::Class* type, const ClassContract& contract) {
    for (const Natives::NativeMethod& method : contract.methods()) AddMethod(type, method);
    if (&contract == &kSystem) {
        type->AddProperty("Bool", "FullyConnected", kFullyConnectedOffset);
        type->AddProperty("handle:PlayerActionTracker", "playerActionTracker", kTrackerOffset);
    }
    std::string scriptName = std::string(kScriptModule) + contract.scriptName;
    Engine::TypeSystem& types = Engine::TypeSystem::Get();
    types.SetScriptToNative(scriptName, contract.nativeName);
    types.SetNativeToScript(contract.nativeName, scriptName);
}

void AddGetNetworkGameSystem() {
    static std::atomic<Engine::Class*> gameInstanceType{nullptr};
    Engine::Class* gameInstance = LookUpClassOnce(gameInstanceType, "ScriptGameInstance");
    if (!gameInstance) return;
    Engine::Function* function = Engine::TypeSystem::Get().CreateFunction(
        FunctionKind::Static, gameInstance, "GetNetworkGameSystem", "GetNetworkGameSystem", &GetNetworkGameSystemHandler, 0);
    function->SetReturnType("handle:NetworkGameSystem");
    gameInstance->AddStaticFunction(function);
}

void PostRegister(const ClassContract& contract) {
    Engine::TypeSystem& types = Engine::TypeSystem::Get();
    Engine::Class* type = types.GetClass(Engine::CName(contract.nativeName));
    if (!type) return;
    if (!type->parent) type->parent = contract.base();
    DescribeClass(type, contract);
    type->flags |= Engine::kClassNative;
    if (&contract == &kSystem) {
        AddGetNetworkGameSystem();
        CreateNetworkGameSystem();
    }
    if (types.GetType(Engine::CName(contract.nativeName))) {
        types.SetScriptToNative(contract.nativeName, contract.nativeName);
        types.SetNativeToScript(contract.nativeName, contract.nativeName);
    }
}

template <const ClassContract& Contract>
void PostRegisterClass() {
    PostRegister(Contract);
}

void RegisterAvatarAssemblerClass() { PluginFrameFeatures().RegisterAvatarAssemblerClass(); }

}  // namespace

std::vector<Natives::NativeMethod> PlayerActionTrackerMethods() {
    constexpr FunctionKind kMember = FunctionKind::Member;
    using Tracker = PlayerActionTracker;
    return {
        Describe<Member<&Tracker::RecordPlayerAction>>("RecordPlayerAction", kMember,
                                                       {"CName", "gameinputActionType", "Float"}, ""),
        Describe<Member<&Tracker::OnShoot>>("OnShoot", kMember, {"handle:gameprojectileShootEvent"}, ""),
        Describe<Member<&Tracker::OnHit>>("OnHit", kMember, {"handle:gameObject", "handle:gameeventsHitEvent"}, ""),
        Describe<Member<&Tracker::OnMounting>>("OnMounting", kMember, {"handle:gamemountingMountingEvent"}, ""),
        Describe<Member<&Tracker::OnUnmounting>>("OnUnmounting", kMember, {"handle:gamemountingUnmountingEvent"}, ""),
        Describe<Member<&Tracker::OnItemEquipped>>("OnItemEquipped", kMember, {"TweakDBID", "gameItemID", "Bool"}, ""),
        Describe<Member<&Tracker::OnItemUnequipped>>("OnItemUnequipped", kMember, {"TweakDBID", "gameItemID", "Bool"},
                                                     ""),
        Describe<Member<&Tracker::OnLocalShoot>>("OnLocalShoot", kMember, {"TweakDBID", "Vector4", "Vector4"}, ""),
        Describe<Member<&Tracker::OnRemotePuppetDamaged>>("OnRemotePuppetDamaged", kMember,
                                                          {"entEntityID", "Float", "Vector4", "Int32", "Bool"}, ""),
    };
}

std::vector<Natives::NativeMethod> AvatarAssemblerMethods() { return PluginFrameFeatures().AvatarAssemblerMethods(); }

void AppendNativeRegistrars() {
    AppendRegisterStep(&RegisterNativeClass<PlayerActionTracker>);
    AppendPostRegisterStep(&PostRegisterClass<kTracker>);
    AppendRegisterStep(&RegisterNativeClass<NetworkGameSystem>);
    AppendPostRegisterStep(&PostRegisterClass<kSystem>);
    AppendRegisterStep(&RegisterAvatarAssemblerClass);
    AppendPostRegisterStep(&PostRegisterClass<kAssembler>);
    AppendRegisterStep(&NoOp);
    AppendPostRegisterStep(&RegisterGlobalNatives);
}

void CreateNetworkGameSystem() {
    Engine::GameInstance* instance = Engine::CurrentGameInstance();
    if (!instance || !OnLoaderThread()) {
        AppendPostRegisterStep(&CreateNetworkGameSystem);
        return;
    }
    Engine::Class* type = Engine::TypeSystem::Get().GetClass(Engine::CName(NetworkGameSystem::kNativeName));
    if (!type || instance->GetSystem(type)) return;
    auto* created = static_cast<NetworkGameSystem*>(type->CreateInstance());
    if (!created) return;
    Engine::Handle<Engine::IGameSystem> system(created);
    system->gameInstance = instance;
    system->OnInitialize(Engine::JobQueue{});
    instance->systemMap[type] = system;
    instance->systemImplementation[type] = type;
    bool scriptable = type->IsA(ScriptableClass());
    instance->systems.push_back(scriptable ? system : Engine::Handle<Engine::IGameSystem>());
}

void GetNetworkGameSystemHandler(Engine::IScriptable*, Engine::StackFrame* frame, void* result,
                                 Engine::IType* resultType) {
    if (frame->NextCode() != Engine::kEndOfArguments) {
        Engine::ScriptGameInstance ignored;
        frame->ReadArgument(&ignored);
    }
    frame->SkipEndOfArguments();
    NetworkGameSystem* system = GetNetworkGameSystemInstance();
    if (!result || !resultType || !system) return;
    Engine::Handle<Engine::IScriptable> handle(system);
    resultType->Assign(result, &handle);
}

}  // namespace Vantorel
