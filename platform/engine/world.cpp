/*
 * Keeps the world's entities in one map keyed by id hash, through which scripts and the host
 * place, spawn, find and remove them. Placing goes through Place, which first removes a different
 * entity under the same id; removal takes the entity off the map and then detaches it. Both spawn
 * functions build an entity unattached and put it in the map at once, so it can be found before
 * the next StepWorld raises its attach. Scripts reach the same map through native functions, which
 * Register must have set up before the system or a spec is made.
 */
#include "platform/engine/world.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <map>
#include <set>
#include <utility>

#include "platform/engine/ai_agents.h"
#include "platform/engine/ai_commands.h"
#include "platform/engine/animation_worker.h"
#include "platform/engine/appearance.h"
#include "platform/engine/appearance_changer.h"
#include "platform/engine/array_type.h"
#include "platform/engine/class_type.h"
#include "platform/engine/device_templates.h"
#include "platform/engine/game_instance.h"
#include "platform/engine/game_methods.h"
#include "platform/engine/game_world.h"
#include "platform/engine/memory.h"
#include "platform/engine/move_controllers.h"
#include "platform/engine/native_class.h"
#include "platform/engine/native_function.h"
#include "platform/engine/slot_component.h"
#include "platform/engine/stack_frame.h"
#include "platform/engine/tweak_db.h"
#include "platform/engine/type_system.h"
#include "platform/engine/vehicle_component.h"
#include "platform/engine/vehicle_door_use.h"
#include "platform/engine/vehicle_motion.h"
#include "platform/engine/vehicle_seats.h"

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

// Null until RegisterSpec fills it, so the spec class must be registered before a spec is asked
// for its type.
Class* descriptionClass = nullptr;

// Resolved on the first call and kept, so the type system must know the name by then.
ArrayType* NameArray() {
    static auto* const type = static_cast<ArrayType*>(TypeSystem::Get().ResolveTypeName("array:CName"));
    return type;
}

// What the scripts ask "CreateEntity" for ("DynamicEntitySpec").
class DynamicEntitySpec final : public IScriptable {
public:
    // The tags are raw array storage that the array type has to construct and destruct; the two
    // calls must stay paired.
    DynamicEntitySpec() { NameArray()->Construct(&tags); }
    ~DynamicEntitySpec() override { NameArray()->Destruct(&tags); }
    Class* GetNativeType() override { return descriptionClass; }

    // Copies the names out, so the list outlives the spec and its script array.
    std::vector<CName> Tags() const {
        std::vector<CName> names;
        for (uint32_t i = 0; i < ArrayType::Length(&tags); ++i) names.push_back(*static_cast<const CName*>(NameArray()->At(&tags, i)));
        return names;
    }

    TweakDBID recordID{0};
    ResRef templatePath{0};
    CName appearanceName;
    Vector4 position{0, 0, 0, 1};
    Quaternion orientation{0, 0, 0, 1};
    bool alwaysSpawned = false;
    bool persistState = false;
    bool persistSpawn = false;
    ArrayValue tags;
};

// The handles here keep placed entities alive. Iteration runs in ascending id order, which is also
// the order of GetTagged and WorldEntities.
std::map<uint64_t, Handle<Entity>>& Entities() {
    static std::map<uint64_t, Handle<Entity>> entities;
    return entities;
}

void GetDynamicEntitySystem(IScriptable*, StackFrame* frame, void* result, IType*) {
    ScriptGameInstance game{};
    frame->ReadArgument(&game);
    frame->SkipEndOfArguments();
    // One system object serves every call; a game value without an instance gets an empty handle
    // instead.
    static Handle<IScriptable> system(NewTypeObject<DynamicEntitySystem>());
    if (result) *static_cast<Handle<IScriptable>*>(result) = game.instance ? system : Handle<IScriptable>();
}

void GetEntity(IScriptable*, StackFrame* frame, void* result, IType*) {
    EntityID id{0};
    frame->ReadArgument(&id);
    frame->SkipEndOfArguments();
    if (result) *static_cast<Handle<IScriptable>*>(result) = FindWorldEntity(id);
}

// The ids the system spawned; they are never reused.
std::set<uint64_t>& Managed() {
    // CreateEntity adds ids and removal leaves them in, so IsManaged still answers true for a
    // spawned entity that has since been deleted.
    static std::set<uint64_t> managed;
    return managed;
}

// Whether the system spawned the entity; a remote's copy counts, however it came.
void IsManaged(IScriptable*, StackFrame* frame, void* result, IType*) {
    EntityID id{0};
    frame->ReadArgument(&id);
    frame->SkipEndOfArguments();
    Handle<Entity> entity = FindWorldEntity(id);
    // The first test needs only the id; the second needs the entity to be in the world now, since
    // its network id is read from it.
    if (result) *static_cast<bool*>(result) = Managed().contains(id.hash) || (entity && !entity->networkId.empty());
}

// A spawnable record goes before the template; the stand-in builds only devices from templates.
Handle<Entity> Spawn(const DynamicEntitySpec& description) {
    Handle<Entity> entity =
        SpawnFromRecord(description.recordID, description.position, description.orientation, "", description.appearanceName);
    if (entity) return entity;
    return SpawnFromTemplate(description.templatePath.hash, description.position, description.orientation, description.appearanceName);
}

void CreateEntity(IScriptable*, StackFrame* frame, void* result, IType*) {
    Handle<IScriptable> blueprint;
    frame->ReadArgument(&blueprint);
    frame->SkipEndOfArguments();
    Handle<Entity> entity;
    // An empty handle or an object of another class fails the cast, and the call answers id 0.
    if (auto* description = dynamic_cast<DynamicEntitySpec*>(blueprint.Get())) {
        entity = Spawn(*description);
        // Spawn has already put the entity into the world, but its attach waits for the next
        // StepWorld, so the tags are in place when its attach method runs.
        if (entity) entity->tags = description->Tags();
    }
    if (entity) Managed().insert(entity->entityId.hash);
    if (result) *static_cast<EntityID*>(result) = entity ? entity->entityId : EntityID{0};
}

void GetTagged(IScriptable*, StackFrame* frame, void* result, IType*) {
    CName tag;
    frame->ReadArgument(&tag);
    frame->SkipEndOfArguments();
    if (!result) return;
    static auto* const listType = static_cast<ArrayType*>(TypeSystem::Get().ResolveTypeName("array:handle:entEntity"));
    for (const auto& [id, entity] : Entities()) {
        if (std::find(entity->tags.begin(), entity->tags.end(), tag) == entity->tags.end()) continue;
        Handle<IScriptable> element(entity.Get());
        // Inserting at the current length appends, so whatever the result array already holds
        // stays in front.
        listType->Insert(result, ArrayType::Length(result), &element);
    }
}

// Deletes every entity that carries the tag; whether there was one.
void DeleteTagged(IScriptable*, StackFrame* frame, void* result, IType*) {
    CName tag;
    frame->ReadArgument(&tag);
    frame->SkipEndOfArguments();
    // Ids are collected first because RemoveWorldEntity erases from the map and raises scripts
    // that may change it further, which would break the loop over it. An id that such a script
    // removed in the meantime is simply not found.
    std::vector<EntityID> tagged;
    for (const auto& [id, entity] : Entities()) {
        if (std::find(entity->tags.begin(), entity->tags.end(), tag) != entity->tags.end()) tagged.push_back(entity->entityId);
    }
    for (EntityID id : tagged) RemoveWorldEntity(id);
    if (result) *static_cast<bool*>(result) = !tagged.empty();
}

// Makes a native function with exactly one parameter, used under the same full and short name. A
// member gets the native flag alone, any other kind the static flag as well. The caller still has
// to add the function to its class.
Function* NativeFunction(FunctionKind kind, Class* owner, const char* name, NativeHandler handler,
                         const char* parameterType, const char* returnType) {
    uint32_t flags = kFunctionNative | (kind == FunctionKind::Member ? 0u : uint32_t{kFunctionStatic});
    Function* function = TypeSystem::Get().CreateFunction(kind, owner, name, name, handler, flags);
    function->AddParam(parameterType, "arg");
    function->SetReturnType(returnType);
    return function;
}

// Makes the spec known under its native and script names, then exposes its fields. Each property's
// type name must match the C++ type of the field at that offset, because scripts read and write
// the memory directly through it.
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
    descriptionClass->AddProperty("array:CName", "tags", offsetof(DynamicEntitySpec, tags));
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
    // Comes before CreateEntity is added, as that function's parameter names the spec's type.
    RegisterSpec(types);
    AddNativeFunction(FunctionKind::Member, systemType, "CreateEntity", &CreateEntity, {"handle:gameDynamicEntitySpec"},
                      "entEntityID");
    AddNativeFunction(FunctionKind::Member, systemType, "IsManaged", &IsManaged, {"entEntityID"}, "Bool");
    AddNativeFunction(FunctionKind::Member, systemType, "GetTagged", &GetTagged, {"CName"}, "array:handle:entEntity");
    AddNativeFunction(FunctionKind::Member, systemType, "DeleteTagged", &DeleteTagged, {"CName"}, "Bool");
    Class* game = types.GetClass("ScriptGameInstance");
    game->AddStaticFunction(NativeFunction(FunctionKind::Static, game, "GetDynamicEntitySystem", &GetDynamicEntitySystem,
                                           "ScriptGameInstance", "handle:gameDynamicEntitySystem"));
}

// Ids of spawned entities: runtime entities, below the ids of the world's placed ones.
uint64_t NextSpawnedId() {
    // Counts on for the whole process, 0x10000, then 0x10001 and so on; clearing the world does
    // not restart it, so an id kept from an earlier world never meets a new spawn.
    static uint64_t next = 0x10000;
    return next++;
}

// Chooses the entity class by the record's type, derived record types included, and adds the
// components that kind needs before the caller builds it from its template. Other kinds give an
// empty handle, which the spawn reports as a failure.
Handle<Entity> NewEntityOfRecord(Class* recordType) {
    TypeSystem& types = TypeSystem::Get();
    if (recordType->IsA(types.GetClass("gamedataCharacter_Record"))) {
        Handle<NPCPuppet> puppet = MakeHandle<NPCPuppet>();
        AddLocomotion(*puppet.Get());
        AddAIAgent(*puppet.Get());
        AddBodySlots(*puppet.Get());
        return puppet;
    }
    if (recordType->IsA(types.GetClass("gamedataVehicle_Record"))) {
        Handle<VehicleObject> car = MakeHandle<VehicleObject>();
        AddOccupantSlots(*car.Get());
        AddVehicleComponent(*car.Get());
        AddMountableComponent(*car.Get());
        return car;
    }
    return {};
}

// The entity's motion since the last step.
void TakeMotion(Entity& entity, float dt) {
    Vector4 now = entity.WorldPosition();
    // Moving from X 1 to X 3 in 0.5 seconds gives (3 - 1) / 0.5 = 4. The first step has no start
    // to compare with and only records one; a dt of 0 would divide by zero, so the old velocity
    // stays.
    if (entity.stepStartValid && dt > 0) {
        const Vector4& was = entity.stepStart;
        entity.linearVelocity = {(now.X - was.X) / dt, (now.Y - was.Y) / dt, (now.Z - was.Z) / dt, 0};
    }
    entity.stepStart = now;
    entity.stepStartValid = true;
}

void Attach(Entity& entity) {
    // Set before the raise, so that the entity's scripts already see it as attached.
    entity.SetAttachState(Entity::kAttached);
    RaiseGameMethod(GameMethod::EntityAttached, &entity);
}

// The entity has left the world's list already, so that its scripts cannot take it out again.
void Detach(Entity& entity) {
    // An entity that was spawned and removed before any world step never attached, so it hears no
    // detach either. The state is cleared after the raise, so the scripts still read it as
    // attached while they handle it.
    if (entity.IsAttached()) RaiseGameMethod(GameMethod::EntityDetached, &entity);
    entity.SetAttachState(0);
}

// An entity that is attached already (every entity is, until the engine spawns it) attaches here.
void Place(const Handle<Entity>& entity) {
    Handle<Entity> replaced = FindWorldEntity(entity->entityId);
    // Placing the same object again changes nothing; without this check it would be detached and
    // attached anew.
    if (replaced.Get() == entity.Get()) return;
    // The old entity's detach runs to its end before the new one takes over the id.
    if (replaced) RemoveWorldEntity(entity->entityId);
    Entities()[entity->entityId.hash] = entity;
    // Spawned entities had their state cleared and are skipped here; StepWorld attaches them.
    if (entity->IsAttached()) Attach(*entity.Get());
}

}  // namespace

Handle<Entity> AddWorldEntity(EntityID id, Vector4 position, Quaternion orientation) {
    Handle<Entity> entity(NewTypeObject<GameObject>());
    entity->entityId = id;
    entity->SetWorldPosition(position);
    entity->SetWorldOrientation(orientation);
    // Last, because Place raises the attach at once and the scripts must find the id and the
    // transform set.
    Place(entity);
    return entity;
}

void AddWorldEntity(const Handle<Entity>& entity) {
    if (entity) Place(entity);
}

void RemoveWorldEntity(EntityID id) {
    auto found = Entities().find(id.hash);
    if (found == Entities().end()) return;
    // Holds the entity past the erase, which may drop the last other handle, so that Detach works
    // on a living object.
    Handle<Entity> leaving = std::move(found->second);
    Entities().erase(found);
    Detach(*leaving.Get());
}

Handle<Entity> FindWorldEntity(EntityID id) {
    auto found = Entities().find(id.hash);
    return found == Entities().end() ? Handle<Entity>() : found->second;
}

void ClearWorldEntities() {
    // The map is emptied before any script runs: a detaching entity finds none of the others, and
    // one that a script places now goes into the fresh map without disturbing this loop.
    std::map<uint64_t, Handle<Entity>> leaving = std::exchange(Entities(), {});
    for (const auto& [id, entity] : leaving) Detach(*entity.Get());
}

// The returned handles are copies, so a caller may add or remove entities while walking the list.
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
    // Taken only after the record and its kind are accepted, so a failed spawn uses up no id.
    entity->entityId = EntityID{NextSpawnedId()};
    entity->SetWorldPosition(position);
    entity->SetWorldOrientation(orientation);
    // A new entity reads as attached; without clearing this, Place would raise its attach right
    // away instead of at the next step.
    entity->SetAttachState(0);
    entity->record = record;
    entity->templatePath = TweakDB::Get().TemplatePath(record);
    entity->networkId = std::move(networkId);
    if (recordType->IsA(TypeSystem::Get().GetClass("gamedataCharacter_Record"))) GivePuppetState(*entity.Get());
    BuildEntity(*entity.Get(), entity->templatePath, appearance);
    // Placed last, so the world never holds a half-built entity.
    Place(entity);
    return entity;
}

Handle<Entity> SpawnFromTemplate(uint64_t templatePath, Vector4 position, Quaternion orientation, CName appearance) {
    // Refuses an unknown template before an entity is made or an id is used.
    if (!FindDeviceTemplate(templatePath)) return {};
    Handle<Entity> entity(NewTypeObject<GameObject>());
    entity->entityId = EntityID{NextSpawnedId()};
    entity->SetWorldPosition(position);
    entity->SetWorldOrientation(orientation);
    entity->SetAttachState(0);
    entity->templatePath = templatePath;
    entity->appearance = appearance;
    BuildDevice(*entity.Get(), templatePath);
    Place(entity);
    return entity;
}

void StepWorld(float dt) {
    // Gathered first because attaching runs scripts that may place or remove entities, which must
    // not happen during a walk over the map. The handles also keep the gathered entities alive
    // meanwhile.
    std::vector<Handle<Entity>> attaching;
    for (const auto& [id, entity] : Entities()) {
        if (!entity->IsAttached()) attaching.push_back(entity);
    }
    for (const Handle<Entity>& entity : attaching) Attach(*entity.Get());
    UpdateAIAgents(dt);
    StepAICommands(dt);
    if (!MoveWorkersRun()) StepMoveControllers(dt);
    StepVehicles(dt);
    StepSeats();
    // Runs after everything above that moves entities, so the velocity covers this step's motion.
    // An entity's first step only records its start.
    for (const auto& [id, entity] : Entities()) TakeMotion(*entity.Get(), dt);
    ApplyPendingFeatures();
}

void RegisterWorldFunctions() { Register(); }

}  // namespace Engine
