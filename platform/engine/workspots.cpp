/*
 * Keeps, for each game instance, a map from an actor's entity id to the device whose workspot it
 * plays, and lets scripts and the host change and query it. Writers touch the map directly, while
 * queries go through Actors(), which first drops plays whose actor or device is no longer in the
 * world. Nothing has to tell this system about a removal, because the next query notices it. The
 * host functions look up the current system on each call and do nothing without one.
 */
#include "platform/engine/workspots.h"

#include <map>

#include "platform/engine/device_templates.h"
#include "platform/engine/entity.h"
#include "platform/engine/enum_type.h"
#include "platform/engine/game_system_kit.h"
#include "platform/engine/world.h"

namespace Engine {
namespace {

// "WorkspotSlidingBehaviour": where a workspot plays.
constexpr int32_t kPlayAtResourcePosition = 1;

class WorkspotSystem final : public IGameSystem {
public:
    Class* GetNativeType() override;

    // Actor's entity id to the device's whose workspot it plays (0: the host's). An actor or a
    // device that left the world ends the play, as despawning does in the game.
    std::map<uint64_t, uint64_t>& Actors() {
        // For the pair {0x71, 0} only the actor is looked up, as 0 names no device; for {0x71,
        // 0x80} the play is dropped when either entity is missing.
        std::erase_if(actors, [](const auto& play) {
            return !FindWorldEntity(EntityID{play.first}) || (play.second && !FindWorldEntity(EntityID{play.second}));
        });
        return actors;
    }

    // May hold plays of departed entities until Actors() runs, so read it through Actors().
    std::map<uint64_t, uint64_t> actors;
};

Entity* EntityIn(const Handle<IScriptable>& object) { return dynamic_cast<Entity*>(object.Get()); }

// The actor's entity id; 0 for nothing.
uint64_t ReadActor(StackFrame* frame) {
    Handle<IScriptable> actor;
    frame->ReadArgument(&actor);
    frame->SkipEndOfArguments();
    Entity* entity = EntityIn(actor);
    return entity ? entity->entityId.hash : 0;
}

void IsActorInWorkspot(IScriptable* context, StackFrame* frame, void* result, IType*) {
    // The arguments are read before result is tested, so the frame is consumed even when the
    // caller wants no answer.
    uint64_t actor = ReadActor(frame);
    if (result) *static_cast<bool*>(result) = actor && static_cast<WorkspotSystem*>(context)->Actors().contains(actor);
}

void EndWorkspot(IScriptable* context, StackFrame* frame, void*, IType*) {
    // An empty actor reads as id 0 and an actor without a play has no entry; erasing either
    // changes nothing.
    static_cast<WorkspotSystem*>(context)->actors.erase(ReadActor(frame));
}

// (device, actor, lockedCamera, componentName, deviceData, idleOnlyMode, blendTime, entryType)
void PlayInDeviceSimple(IScriptable* context, StackFrame* frame, void*, IType*) {
    Handle<IScriptable> device, actor;
    bool lockedCamera = false;
    CName component, deviceData, idleOnlyMode;
    float blendTime = 0;
    int32_t entryType = 0;
    frame->ReadArgument(&device);
    frame->ReadArgument(&actor);
    frame->ReadArgument(&lockedCamera);
    frame->ReadArgument(&component);
    frame->ReadArgument(&deviceData);
    frame->ReadArgument(&idleOnlyMode);
    frame->ReadArgument(&blendTime);
    frame->ReadArgument(&entryType);
    frame->SkipEndOfArguments();
    Entity* place = EntityIn(device);
    Entity* body = EntityIn(actor);
    // Leaves before the map is touched, so a refused request keeps the play the actor already had.
    if (!place || !body || !HasWorkspot(*place, component)) return;
    // Assignment replaces an earlier play, so an actor has one workspot at a time.
    static_cast<WorkspotSystem*>(context)->actors[body->entityId.hash] = place->entityId.hash;
    // Other entry types record the play but leave the actor where it stands.
    if (entryType != kPlayAtResourcePosition) return;
    body->SetWorldPosition(place->WorldPosition());
    body->SetWorldOrientation(place->WorldOrientation());
}

}  // namespace

Class* WorkspotSystem::GetNativeType() { return SystemClass<WorkspotSystem>(); }

void EnterWorkspot(EntityID entity) {
    // Unlike PlayInDeviceSimple, emplace keeps an existing entry: an actor already in a device's
    // workspot stays tied to that device.
    if (auto* system = CurrentSystem<WorkspotSystem>()) system->actors.emplace(entity.hash, 0);
}

bool IsInWorkspot(EntityID entity) {
    auto* system = CurrentSystem<WorkspotSystem>();
    return system && system->Actors().contains(entity.hash);
}

EntityID WorkspotDeviceOf(EntityID entity) {
    auto* system = CurrentSystem<WorkspotSystem>();
    if (!system) return {0};
    auto found = system->Actors().find(entity.hash);
    // Actors() returns a reference to this same map, so the iterator and end() belong together. A
    // host play yields the stored 0, the same answer as no play; IsInWorkspot tells the two apart.
    return found == system->actors.end() ? EntityID{0} : EntityID{found->second};
}

void RegisterWorkspotTypes(TypeSystem& types) {
    types.RegisterType(NewTypeObject<EnumType>("WorkspotSlidingBehaviour", uint8_t{4}), types.NextAsyncTypeId());
    Class* system = RegisterGameSystem<WorkspotSystem>(types, "gameWorkspotGameSystem", "WorkspotGameSystem", "GetWorkspotSystem",
                                                       "handle:gameWorkspotGameSystem");
    AddNativeFunction(FunctionKind::Member, system, "IsActorInWorkspot", &IsActorInWorkspot, {"handle:gameObject"}, "Bool");
    AddNativeFunction(FunctionKind::Member, system, "SendFastExitSignal", &EndWorkspot, {"handle:gameObject"}, "");
    AddNativeFunction(FunctionKind::Member, system, "StopInDevice", &EndWorkspot, {"handle:gameObject"}, "");
    AddNativeFunction(FunctionKind::Member, system, "PlayInDeviceSimple", &PlayInDeviceSimple,
                      {"handle:gameObject", "handle:gameObject", "Bool", "CName", "CName", "CName", "Float", "WorkspotSlidingBehaviour"},
                      "");
    RegisterDeviceTemplateTypes(types);
}

void CreateWorkspotSystem(GameInstance& instance) { AddGameSystem<WorkspotSystem>(instance); }

}  // namespace Engine
