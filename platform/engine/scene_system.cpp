/*
 * Keeps the fast-forward state of scenes and exposes it to scripts, while the host sets it and
 * reads back what scripts activated. Scripts get an interface object from the scene system; its
 * functions look up the current system on each call and act on that. The scene tier takes another
 * path: it is written to the local player's blackboard and does not touch the scene system. Types
 * must be registered before CreateSceneSystem adds the system to a game instance.
 */
#include "platform/engine/scene_system.h"

#include "platform/engine/blackboards.h"
#include "platform/engine/enum_type.h"
#include "platform/engine/game_system_kit.h"
#include "platform/engine/game_world.h"

namespace Engine {
namespace {

class SceneSystem final : public IGameSystem {
public:
    Class* GetNativeType() override { return SystemClass<SceneSystem>(); }
    bool allowed = false;
    bool active = false;
    // The modes scripts passed, oldest first. The host's SetFastForwardActive changes the flag
    // without adding here.
    std::vector<int32_t> activations;
};

Class* interfaceClass = nullptr;

// The scripts' view of the current scene system.
class SceneSystemInterface final : public IScriptable {
public:
    // The object has no state of its own, so one that a script kept answers for whichever system
    // is current at the time of the call.
    Class* GetNativeType() override { return interfaceClass; }
};

void GetScriptInterface(IScriptable*, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    // Each call makes a new interface object, so two results are different objects even though
    // they answer alike.
    if (result) *static_cast<Handle<IScriptable>*>(result) = Handle<IScriptable>(MakeHandle<SceneSystemInterface>());
}

template <bool SceneSystem::*flag>
void AnswerFlag(IScriptable*, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    SceneSystem* system = CurrentSystem<SceneSystem>();
    // False also when there is no scene system, so scripts need no check of their own.
    if (result) *static_cast<bool*>(result) = system && system->*flag;
}

void FastForwardingActivate(IScriptable*, StackFrame* frame, void*, IType*) {
    int32_t mode = 0;
    frame->ReadArgument(&mode);
    frame->SkipEndOfArguments();
    SceneSystem* system = CurrentSystem<SceneSystem>();
    // Without a system the activation is dropped, after its argument has been read off the frame.
    if (!system) return;
    system->activations.push_back(mode);
    // Takes effect at once: the next IsFastForwardingActive answers true until the host sets the
    // flag back. The allowed flag is not consulted here.
    system->active = true;
}

}  // namespace

// Does nothing when there is no local player or the player has no state machine blackboard, so a
// tier set too early is lost and has to be set again.
void SetPlayerSceneTier(GameplayTier tier) {
    Handle<PlayerPuppet> player = LocalPlayer();
    if (!player) return;
    Handle<Blackboard> board = LocalBlackboard(player->entityId, CName(kPlayerStateMachine));
    if (board) board->SetInt(CName(kSceneTier), static_cast<int32_t>(tier));
}

void SetFastForwardAllowed(bool allowed) {
    // Without a current system the value is dropped, not remembered for a system created later.
    if (SceneSystem* system = CurrentSystem<SceneSystem>()) system->allowed = allowed;
}

void SetFastForwardActive(bool active) {
    if (SceneSystem* system = CurrentSystem<SceneSystem>()) system->active = active;
}

std::vector<int32_t> FastForwardActivations() {
    SceneSystem* system = CurrentSystem<SceneSystem>();
    // A copy of the list, empty when there is no system, which looks the same as no activations.
    return system ? system->activations : std::vector<int32_t>{};
}

void RegisterSceneSystemTypes(TypeSystem& types) {
    // Registered before the function further down that names this enum as its parameter type.
    types.RegisterType(NewTypeObject<EnumType>("scnFastForwardMode", uint8_t{4}), types.NextAsyncTypeId());
    Class* scenes = RegisterGameSystem<SceneSystem>(types, "scnSceneSystem", "SceneSystem", "GetSceneSystem", "handle:scnSceneSystem");
    // The pointer must be set before the functions below are attached to it, and before
    // GetScriptInterface hands out an object that reports it.
    interfaceClass = RegisterNativeClass<SceneSystemInterface>(types, "scnSceneSystemInterface", types.GetClass("IScriptable"));
    types.SetScriptToNative("SceneSystemInterface", "scnSceneSystemInterface");
    types.SetNativeToScript("scnSceneSystemInterface", "SceneSystemInterface");
    AddNativeFunction(FunctionKind::Member, scenes, "GetScriptInterface", &GetScriptInterface, {}, "handle:scnSceneSystemInterface");
    AddNativeFunction(FunctionKind::Member, interfaceClass, "IsFastForwardingAllowed", &AnswerFlag<&SceneSystem::allowed>, {}, "Bool");
    AddNativeFunction(FunctionKind::Member, interfaceClass, "IsFastForwardingActive", &AnswerFlag<&SceneSystem::active>, {}, "Bool");
    AddNativeFunction(FunctionKind::Member, interfaceClass, "FastForwardingActivate", &FastForwardingActivate, {"scnFastForwardMode"}, "");
}

void CreateSceneSystem(GameInstance& instance) { AddGameSystem<SceneSystem>(instance); }

}  // namespace Engine
