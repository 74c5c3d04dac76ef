/*
 * Lets scripts find the local player, an entity by id and the vehicle an entity is mounted in, and
 * delete entities. Mounting is kept in one process-wide map from the mounted object's id hash to
 * the vehicle's id; the functions at the bottom change it, and GetMountedVehicle reads it through
 * MountedVehicleOf. The map holds ids only, so the vehicle itself is looked up in the world at
 * each call.
 */
#include "platform/engine/script_world_api.h"

#include <map>

#include "platform/engine/class_type.h"
#include "platform/engine/game_instance.h"
#include "platform/engine/game_world.h"
#include "platform/engine/native_function.h"
#include "platform/engine/stack_frame.h"
#include "platform/engine/type_system.h"
#include "platform/engine/world.h"

namespace Engine {
namespace {

std::map<uint64_t, EntityID>& Mounts() {
    static std::map<uint64_t, EntityID> mounts;
    return mounts;
}

void GetPlayer(IScriptable*, StackFrame* frame, void* result, IType*) {
    ScriptGameInstance game{};
    frame->ReadArgument(&game);
    frame->SkipEndOfArguments();
    if (result && game.instance) *static_cast<Handle<IScriptable>*>(result) = Handle<IScriptable>(LocalPlayer().Get());
}

void GetMountedVehicle(IScriptable*, StackFrame* frame, void* result, IType*) {
    Handle<IScriptable> object;
    frame->ReadArgument(&object);
    frame->SkipEndOfArguments();
    // Null for an empty handle as well as for an object that is no entity; either way the result
    // stays untouched.
    auto* entity = dynamic_cast<Entity*>(object.Get());
    if (!result || !entity) return;
    Handle<Entity> vehicle = FindWorldEntity(MountedVehicleOf(entity->entityId));
    // The stored id may belong to something that has left the world or is no vehicle; the cast
    // fails for both and the result stays as it was.
    if (dynamic_cast<VehicleObject*>(vehicle.Get())) *static_cast<Handle<IScriptable>*>(result) = Handle<IScriptable>(vehicle.Get());
}

void FindEntityByID(IScriptable*, StackFrame* frame, void* result, IType*) {
    ScriptGameInstance game{};
    EntityID id{0};
    frame->ReadArgument(&game);
    frame->ReadArgument(&id);
    frame->SkipEndOfArguments();
    if (result && game.instance) *static_cast<Handle<IScriptable>*>(result) = Handle<IScriptable>(FindWorldEntity(id).Get());
}

void DeleteEntity(IScriptable*, StackFrame* frame, void* result, IType*) {
    EntityID id{0};
    frame->ReadArgument(&id);
    frame->SkipEndOfArguments();
    // Asked before the removal, as afterwards the answer would be lost. It is what the script gets
    // back: false for an id that was not in the world.
    bool present = static_cast<bool>(FindWorldEntity(id));
    RemoveWorldEntity(id);
    if (result) *static_cast<bool*>(result) = present;
}

}  // namespace

// An object has one vehicle at most: mounting object 5 in 10 and then in 20 leaves only 20.
void MountInVehicle(EntityID object, EntityID vehicle) { Mounts()[object.hash] = vehicle; }

void Dismount(EntityID object) { Mounts().erase(object.hash); }

EntityID MountedVehicleOf(EntityID object) {
    // Uses find, since operator[] would add an entry for every object asked about. The id 0 stands
    // for not mounted.
    auto found = Mounts().find(object.hash);
    return found == Mounts().end() ? EntityID{0} : found->second;
}

void ClearMounts() { Mounts().clear(); }

void RegisterScriptWorldFunctions() {
    TypeSystem& types = TypeSystem::Get();
    // Globals have no owner class, so they are registered with the type system here. The other two
    // pass their class as the owner, which must therefore be registered before this runs.
    types.RegisterFunction(AddNativeFunction(FunctionKind::Global, nullptr, "GetPlayer", &GetPlayer, {"ScriptGameInstance"}, "handle:PlayerPuppet"));
    types.RegisterFunction(AddNativeFunction(FunctionKind::Global, nullptr, "GetMountedVehicle", &GetMountedVehicle, {"handle:gameObject"},
                                             "handle:vehicleBaseObject"));
    AddNativeFunction(FunctionKind::Static, types.GetClass("ScriptGameInstance"), "FindEntityByID", &FindEntityByID,
                      {"ScriptGameInstance", "entEntityID"}, "handle:entEntity");
    AddNativeFunction(FunctionKind::Member, types.GetClass("gameDynamicEntitySystem"), "DeleteEntity", &DeleteEntity, {"entEntityID"}, "Bool");
}

}  // namespace Engine
