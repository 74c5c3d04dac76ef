#include "platform/engine/script_world_api.h"

#include <map>

#include "platform/engine/class_type.h"
#include "platform/engine/game_instance.h"
#include "platform/engine/game_world.h"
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
    auto* entity = dynamic_cast<Entity*>(object.Get());
    if (!result || !entity) return;
    Handle<Entity> vehicle = FindWorldEntity(MountedVehicleOf(entity->entityId));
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
    bool present = static_cast<bool>(FindWorldEntity(id));
    RemoveWorldEntity(id);
    if (result) *static_cast<bool*>(result) = present;
}

Function* Native(FunctionKind kind, Class* owner, const char* name, NativeHandler handler,
                 std::initializer_list<const char*> parameters, const char* resultType) {
    uint32_t flags = kFunctionNative | (kind == FunctionKind::Member ? 0u : uint32_t{kFunctionStatic});
    Function* function = TypeSystem::Get().CreateFunction(kind, owner, name, name, handler, flags);
    for (const char* parameter : parameters) function->AddParam(parameter, "arg");
    function->SetReturnType(resultType);
    return function;
}

}  // namespace

void MountInVehicle(EntityID object, EntityID vehicle) { Mounts()[object.hash] = vehicle; }

void Dismount(EntityID object) { Mounts().erase(object.hash); }

EntityID MountedVehicleOf(EntityID object) {
    auto found = Mounts().find(object.hash);
    return found == Mounts().end() ? EntityID{0} : found->second;
}

void ClearMounts() { Mounts().clear(); }

void RegisterScriptWorldFunctions() {
    TypeSystem& types = TypeSystem::Get();
    types.RegisterFunction(Native(FunctionKind::Global, nullptr, "GetPlayer", &GetPlayer, {"ScriptGameInstance"}, "handle:PlayerPuppet"));
    types.RegisterFunction(Native(FunctionKind::Global, nullptr, "GetMountedVehicle", &GetMountedVehicle, {"handle:gameObject"},
                                  "handle:vehicleBaseObject"));
    Class* game = types.GetClass("ScriptGameInstance");
    game->AddStaticFunction(
        Native(FunctionKind::Static, game, "FindEntityByID", &FindEntityByID, {"ScriptGameInstance", "entEntityID"}, "handle:entEntity"));
    Class* dynamic = types.GetClass("gameDynamicEntitySystem");
    dynamic->AddFunction(Native(FunctionKind::Member, dynamic, "DeleteEntity", &DeleteEntity, {"entEntityID"}, "Bool"));
}

}  // namespace Engine
