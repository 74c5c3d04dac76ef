#include "platform/engine/workspots.h"

#include <set>

#include "platform/engine/entity.h"
#include "platform/engine/game_system_kit.h"

namespace Engine {
namespace {

class WorkspotSystem final : public IGameSystem {
public:
    Class* GetNativeType() override;

    std::set<uint64_t> actors;
};

// The actor's entity id; 0 for nothing.
uint64_t ReadActor(StackFrame* frame) {
    Handle<IScriptable> actor;
    frame->ReadArgument(&actor);
    frame->SkipEndOfArguments();
    return actor ? static_cast<Entity*>(actor.Get())->entityId.hash : 0;
}

void IsActorInWorkspot(IScriptable* context, StackFrame* frame, void* result, IType*) {
    uint64_t actor = ReadActor(frame);
    if (result) *static_cast<bool*>(result) = actor && static_cast<WorkspotSystem*>(context)->actors.contains(actor);
}

void EndWorkspot(IScriptable* context, StackFrame* frame, void*, IType*) {
    static_cast<WorkspotSystem*>(context)->actors.erase(ReadActor(frame));
}

}  // namespace

Class* WorkspotSystem::GetNativeType() { return SystemClass<WorkspotSystem>(); }

void EnterWorkspot(EntityID entity) {
    if (auto* system = CurrentSystem<WorkspotSystem>()) system->actors.insert(entity.hash);
}

bool IsInWorkspot(EntityID entity) {
    auto* system = CurrentSystem<WorkspotSystem>();
    return system && system->actors.contains(entity.hash);
}

void RegisterWorkspotTypes(TypeSystem& types) {
    Class* system = RegisterGameSystem<WorkspotSystem>(types, "gameWorkspotGameSystem", "WorkspotGameSystem", "GetWorkspotSystem",
                                                       "handle:gameWorkspotGameSystem");
    AddNativeFunction(FunctionKind::Member, system, "IsActorInWorkspot", &IsActorInWorkspot, {"handle:gameObject"}, "Bool");
    AddNativeFunction(FunctionKind::Member, system, "SendFastExitSignal", &EndWorkspot, {"handle:gameObject"}, "");
    AddNativeFunction(FunctionKind::Member, system, "StopInDevice", &EndWorkspot, {"handle:gameObject"}, "");
}

void CreateWorkspotSystem(GameInstance& instance) { AddGameSystem<WorkspotSystem>(instance); }

}  // namespace Engine
