#include "platform/engine/world.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <map>

#include "platform/engine/ai_agents.h"
#include "platform/engine/ai_commands.h"
#include "platform/engine/animation_worker.h"
#include "platform/engine/appearance.h"
#include "platform/engine/appearance_changer.h"
#include "platform/engine/class_type.h"
#include "platform/engine/game_instance.h"
#include "platform/engine/game_world.h"
#include "platform/engine/memory.h"
#include "platform/engine/move_controllers.h"
#include "platform/engine/native_class.h"
#include "platform/engine/native_function.h"
#include "platform/engine/stack_frame.h"
#include "platform/engine/tweak_db.h"
#include "platform/engine/type_system.h"
#include "platform/engine/vehicle_motion.h"

// The entity description's fields are read by offset, as the engine's own properties are.
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace Engine {
namespace {

class DynamicEntitySystem final : public IScriptable {
public:
    // Registered once, before the system is first made.
    Class* GetNativeType() override {
        static Class* const type = TypeSystem::Get().GetClass("gameDynamicEntitySystem");
        return type;
    }
};

Class* descriptionClass = nullptr;

// What the scripts ask "CreateEntity" for ("DynamicEntitySpec"). Its tags are kept beside the
// object by the scripts' machine: copies here never stream out, so nothing reads them.
class DynamicEntitySpec final : public IScriptable {
public:
    Class* GetNativeType() override { return descriptionClass; }

    TweakDBID recordID{0};
    ResRef templatePath{0};
    CName appearanceName;
    Vector4 position{0, 0, 0, 1};
    Quaternion orientation{0, 0, 0, 1};
    bool alwaysSpawned = false;
    bool persistState = false;
    bool persistSpawn = false;
};

std::map<uint64_t, Handle<Entity>>& Entities() {
    static std::map<uint64_t, Handle<Entity>> entities;
    return entities;
}

void GetDynamicEntitySystem(IScriptable*, StackFrame* frame, void* result, IType*) {
    ScriptGameInstance game{};
    frame->ReadArgument(&game);
    frame->SkipEndOfArguments();
    static Handle<IScriptable> system(NewTypeObject<DynamicEntitySystem>());
    if (result) *static_cast<Handle<IScriptable>*>(result) = game.instance ? system : Handle<IScriptable>();
}

void GetEntity(IScriptable*, StackFrame* frame, void* result, IType*) {
    EntityID id{0};
    frame->ReadArgument(&id);
    frame->SkipEndOfArguments();
    if (result) *static_cast<Handle<IScriptable>*>(result) = FindWorldEntity(id);
}

// The stand-in spawns from records only: a description without one (a bare template) gives no entity.
void CreateEntity(IScriptable*, StackFrame* frame, void* result, IType*) {
    Handle<IScriptable> blueprint;
    frame->ReadArgument(&blueprint);
    frame->SkipEndOfArguments();
    Handle<Entity> entity;
    if (auto* description = dynamic_cast<DynamicEntitySpec*>(blueprint.Get())) {
        entity = SpawnFromRecord(description->recordID, description->position, description->orientation, "", description->appearanceName);
    }
    if (result) *static_cast<EntityID*>(result) = entity ? entity->entityId : EntityID{0};
}

void ToEulerAngles(IScriptable*, StackFrame* frame, void* result, IType*) {
    Quaternion q{0, 0, 0, 1};
    frame->ReadArgument(&q);
    frame->SkipEndOfArguments();
    if (result) *static_cast<EulerAngles*>(result) = QuaternionToEulerAngles(q);
}

Function* NativeFunction(FunctionKind kind, Class* owner, const char* name, NativeHandler handler,
                         const char* parameterType, const char* returnType) {
    uint32_t flags = kFunctionNative | (kind == FunctionKind::Member ? 0u : uint32_t{kFunctionStatic});
    Function* function = TypeSystem::Get().CreateFunction(kind, owner, name, name, handler, flags);
    function->AddParam(parameterType, "arg");
    function->SetReturnType(returnType);
    return function;
}

void RegisterSpec(TypeSystem& types) {
    descriptionClass = RegisterNativeClass<DynamicEntitySpec>(types, "gameDynamicEntitySpec", types.GetClass("IScriptable"));
    types.SetScriptToNative("DynamicEntitySpec", "gameDynamicEntitySpec");
    types.SetNativeToScript("gameDynamicEntitySpec", "DynamicEntitySpec");
    descriptionClass->AddProperty("TweakDBID", "recordID", offsetof(DynamicEntitySpec, recordID));
    descriptionClass->AddProperty("ResRef", "templatePath", offsetof(DynamicEntitySpec, templatePath));
    descriptionClass->AddProperty("CName", "appearanceName", offsetof(DynamicEntitySpec, appearanceName));
    descriptionClass->AddProperty("Vector4", "position", offsetof(DynamicEntitySpec, position));
    descriptionClass->AddProperty("Quaternion", "orientation", offsetof(DynamicEntitySpec, orientation));
    descriptionClass->AddProperty("Bool", "alwaysSpawned", offsetof(DynamicEntitySpec, alwaysSpawned));
    descriptionClass->AddProperty("Bool", "persistState", offsetof(DynamicEntitySpec, persistState));
    descriptionClass->AddProperty("Bool", "persistSpawn", offsetof(DynamicEntitySpec, persistSpawn));
}

void Register() {
    TypeSystem& types = TypeSystem::Get();
    auto* systemType = NewTypeObject<NativeClass<DynamicEntitySystem>>("gameDynamicEntitySystem");
    systemType->parent = types.GetClass("IScriptable");
    types.RegisterType(systemType, types.NextAsyncTypeId());
    types.SetScriptToNative("DynamicEntitySystem", "gameDynamicEntitySystem");
    types.SetNativeToScript("gameDynamicEntitySystem", "DynamicEntitySystem");
    systemType->AddFunction(
        NativeFunction(FunctionKind::Member, systemType, "GetEntity", &GetEntity, "entEntityID", "handle:entEntity"));
    RegisterSpec(types);
    AddNativeFunction(FunctionKind::Member, systemType, "CreateEntity", &CreateEntity, {"handle:gameDynamicEntitySpec"},
                      "entEntityID");
    Class* game = types.GetClass("ScriptGameInstance");
    game->AddStaticFunction(NativeFunction(FunctionKind::Static, game, "GetDynamicEntitySystem", &GetDynamicEntitySystem,
                                           "ScriptGameInstance", "handle:gameDynamicEntitySystem"));
    types.RegisterFunction(
        NativeFunction(FunctionKind::Global, nullptr, "ToEulerAngles", &ToEulerAngles, "Quaternion", "EulerAngles"));
}

float Degrees(double radians) { return static_cast<float>(radians * 180.0 / 3.14159265358979323846); }

// Ids of spawned entities: runtime entities, below the ids of the world's placed ones.
uint64_t NextSpawnedId() {
    static uint64_t next = 0x10000;
    return next++;
}

Handle<Entity> NewEntityOfRecord(Class* recordType) {
    TypeSystem& types = TypeSystem::Get();
    if (recordType->IsA(types.GetClass("gamedataCharacter_Record"))) {
        Handle<NPCPuppet> puppet = MakeHandle<NPCPuppet>();
        AddLocomotion(*puppet.Get());
        AddAIAgent(*puppet.Get());
        return puppet;
    }
    if (recordType->IsA(types.GetClass("gamedataVehicle_Record"))) return MakeHandle<VehicleObject>();
    return {};
}

// The entity's motion since the last step.
void TakeMotion(Entity& entity, float dt) {
    Vector4 now = entity.WorldPosition();
    if (entity.stepStartValid && dt > 0) {
        const Vector4& was = entity.stepStart;
        entity.linearVelocity = {(now.X - was.X) / dt, (now.Y - was.Y) / dt, (now.Z - was.Z) / dt, 0};
    }
    entity.stepStart = now;
    entity.stepStartValid = true;
}

}  // namespace

Handle<Entity> AddWorldEntity(EntityID id, Vector4 position, Quaternion orientation) {
    Handle<Entity> entity(NewTypeObject<GameObject>());
    entity->entityId = id;
    entity->SetWorldPosition(position);
    entity->SetWorldOrientation(orientation);
    Entities()[id.hash] = entity;
    return entity;
}

void AddWorldEntity(const Handle<Entity>& entity) {
    if (entity) Entities()[entity->entityId.hash] = entity;
}

void RemoveWorldEntity(EntityID id) { Entities().erase(id.hash); }

Handle<Entity> FindWorldEntity(EntityID id) {
    auto found = Entities().find(id.hash);
    return found == Entities().end() ? Handle<Entity>() : found->second;
}

void ClearWorldEntities() { Entities().clear(); }

std::vector<Handle<Entity>> WorldEntities() {
    std::vector<Handle<Entity>> entities;
    for (const auto& [id, entity] : Entities()) entities.push_back(entity);
    return entities;
}

Handle<Entity> SpawnFromRecord(TweakDBID record, Vector4 position, Quaternion orientation, std::string networkId,
                               CName appearance) {
    Class* recordType = TweakDB::Get().RecordType(record);
    if (!recordType) return {};
    Handle<Entity> entity = NewEntityOfRecord(recordType);
    if (!entity) return {};
    entity->entityId = EntityID{NextSpawnedId()};
    entity->SetWorldPosition(position);
    entity->SetWorldOrientation(orientation);
    entity->attachState = 0;
    entity->record = record;
    entity->templatePath = TweakDB::Get().TemplatePath(record);
    entity->networkId = std::move(networkId);
    if (recordType->IsA(TypeSystem::Get().GetClass("gamedataCharacter_Record"))) GivePuppetState(*entity.Get());
    BuildEntity(*entity.Get(), entity->templatePath, appearance);
    Entities()[entity->entityId.hash] = entity;
    return entity;
}

void StepWorld(float dt) {
    for (const auto& [id, entity] : Entities()) {
        if (!entity->IsAttached()) entity->attachState = Entity::kAttached;
    }
    UpdateAIAgents(dt);
    StepAICommands(dt);
    if (!MoveWorkersRun()) StepMoveControllers(dt);
    StepVehicles(dt);
    for (const auto& [id, entity] : Entities()) TakeMotion(*entity.Get(), dt);
    ApplyPendingFeatures();
}

EulerAngles QuaternionToEulerAngles(Quaternion q) {
    double x = q.i, y = q.j, z = q.k, w = q.r;
    double pitch = std::asin(std::clamp(2 * (w * x + y * z), -1.0, 1.0));
    double roll = std::atan2(2 * (w * y - x * z), 1 - 2 * (x * x + y * y));
    double yaw = std::atan2(2 * (w * z - x * y), 1 - 2 * (x * x + z * z));
    return {Degrees(roll), Degrees(pitch), Degrees(yaw)};
}

void RegisterWorldFunctions() { Register(); }

}  // namespace Engine
