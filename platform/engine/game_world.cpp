#include "platform/engine/game_world.h"

#include <cmath>
#include <cstddef>

#include "platform/engine/class_type.h"
#include "platform/engine/function.h"
#include "platform/engine/game_instance.h"
#include "platform/engine/memory.h"
#include "platform/engine/script_systems.h"
#include "platform/engine/stack_frame.h"
#include "platform/engine/struct_statics.h"
#include "platform/engine/type_system.h"
#include "platform/engine/world.h"

namespace Engine {
namespace {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(offsetof(VehicleObject, mask) == 0x260);
static_assert(offsetof(VehicleObject, steeringInput) == 0x278);
static_assert(offsetof(VehicleObject, wheelPhysics) == 0x2D0);
static_assert(offsetof(VehicleObject, deformation) == 0x620);
#pragma GCC diagnostic pop

constexpr double kDegrees = 180.0 / 3.14159265358979323846;

class PlayerSystem final : public IGameSystem {
public:
    Class* GetNativeType() override;
    Handle<PlayerPuppet> player;
};

class TeleportationFacility final : public IGameSystem {
public:
    Class* GetNativeType() override;
    uint64_t teleports = 0;
};

Class* puppetClass = nullptr;
Class* scriptedPuppetClass = nullptr;
Class* playerPuppetClass = nullptr;
Class* npcPuppetClass = nullptr;
Class* vehicleClass = nullptr;
Class* wheeledVehicleClass = nullptr;
Class* playerSystemClass = nullptr;
Class* facilityClass = nullptr;

template <class System>
System* SystemOf(Class* type) {
    GameInstance* instance = CurrentGameInstance();
    if (!instance || !type) return nullptr;
    return static_cast<System*>(instance->GetSystem(type).Get());
}

Quaternion Multiply(const Quaternion& a, const Quaternion& b) {
    return {a.r * b.i + a.i * b.r + a.j * b.k - a.k * b.j, a.r * b.j - a.i * b.k + a.j * b.r + a.k * b.i,
            a.r * b.k + a.i * b.j - a.j * b.i + a.k * b.r, a.r * b.r - a.i * b.i - a.j * b.j - a.k * b.k};
}

Quaternion AboutAxis(int axis, double degrees) {
    float s = static_cast<float>(std::sin(degrees / kDegrees / 2));
    float c = static_cast<float>(std::cos(degrees / kDegrees / 2));
    if (axis == 0) return {s, 0, 0, c};
    if (axis == 1) return {0, s, 0, c};
    return {0, 0, s, c};
}

// --- script functions ---

void GetLocalPlayerControlledGameObject(IScriptable* context, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    if (result) *static_cast<Handle<IScriptable>*>(result) = static_cast<PlayerSystem*>(context)->player;
}

void Teleport(IScriptable* context, StackFrame* frame, void*, IType*) {
    Handle<IScriptable> object;
    Vector4 position{0, 0, 0, 1};
    EulerAngles angles{0, 0, 0};
    frame->ReadArgument(&object);
    frame->ReadArgument(&position);
    frame->ReadArgument(&angles);
    frame->SkipEndOfArguments();
    if (!object) return;
    auto* entity = static_cast<Entity*>(object.Get());
    entity->SetWorldPosition(position);
    entity->SetWorldOrientation(ToQuaternion(angles));
    ++static_cast<TeleportationFacility*>(context)->teleports;
}

void GetRecordID(IScriptable* context, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    if (result) *static_cast<TweakDBID*>(result) = static_cast<VehicleObject*>(context)->record;
}

void QuaternionToEulerAngles(IScriptable*, StackFrame* frame, void* result, IType*) {
    Quaternion orientation{0, 0, 0, 1};
    frame->ReadArgument(&orientation);
    frame->SkipEndOfArguments();
    if (result) *static_cast<EulerAngles*>(result) = QuaternionToEulerAngles(orientation);
}

void Vector4To3(IScriptable*, StackFrame* frame, void* result, IType*) {
    Vector4 v{0, 0, 0, 0};
    frame->ReadArgument(&v);
    frame->SkipEndOfArguments();
    if (result) *static_cast<Vector3*>(result) = {v.X, v.Y, v.Z};
}

void Vector3To4(IScriptable*, StackFrame* frame, void* result, IType*) {
    Vector3 v{0, 0, 0};
    frame->ReadArgument(&v);
    frame->SkipEndOfArguments();
    if (result) *static_cast<Vector4*>(result) = {v.X, v.Y, v.Z, 1};
}

// --- registration ---

template <class T>
Class* RegisterClass(TypeSystem& types, const char* name, const char* parentName) {
    // Lives as long as the process, like every type of the type system.
    auto* type = NewTypeObject<NativeClass<T>>(name);
    type->parent = types.GetClass(parentName);
    type->flags = kClassNative;
    types.RegisterType(type, types.NextAsyncTypeId());
    return type;
}

void AddFunction(TypeSystem& types, Class* owner, FunctionKind kind, const char* name, NativeHandler handler,
                 std::initializer_list<const char*> parameters, const char* resultType) {
    uint32_t flags = kFunctionNative | (kind == FunctionKind::Static ? static_cast<uint32_t>(kFunctionStatic) : 0u);
    Function* function = types.CreateFunction(kind, owner, name, name, handler, flags);
    for (const char* parameter : parameters) function->AddParam(parameter, "arg");
    if (*resultType) function->SetReturnType(resultType);
    if (kind == FunctionKind::Static) {
        owner->AddStaticFunction(function);
        return;
    }
    owner->AddFunction(function);
}

}  // namespace

Class* Puppet::GetNativeType() { return puppetClass; }
Class* PlayerPuppet::GetNativeType() { return playerPuppetClass; }
Class* NPCPuppet::GetNativeType() { return npcPuppetClass; }
Class* VehicleObject::GetNativeType() { return wheeled ? wheeledVehicleClass : vehicleClass; }

// The stand-in's cars have four wheels of 0.35 m.
VehicleObject::VehicleObject()
    : wheelPhysics(new WheelPhysics(this, WheelPhysics::Kind::Car, 4, 0.35f)), deformation(new VehicleDeformation()) {
    deformation->vehicle = this;
}

VehicleObject::~VehicleObject() {
    delete wheelPhysics;
    delete deformation;
}
Class* PlayerSystem::GetNativeType() { return playerSystemClass; }
Class* TeleportationFacility::GetNativeType() { return facilityClass; }

Quaternion ToQuaternion(const EulerAngles& angles) {
    return Multiply(Multiply(AboutAxis(2, angles.Yaw), AboutAxis(0, angles.Pitch)), AboutAxis(1, angles.Roll));
}

Handle<PlayerPuppet> SpawnLocalPlayer(EntityID id, Vector4 position, float yawDegrees) {
    auto* players = SystemOf<PlayerSystem>(playerSystemClass);
    if (!players) return {};
    if (players->player) RemoveWorldEntity(players->player->entityId);
    players->player = MakeHandle<PlayerPuppet>();
    players->player->entityId = id;
    players->player->SetWorldPosition(position);
    players->player->SetWorldOrientation(ToQuaternion({0, 0, yawDegrees}));
    AddWorldEntity(players->player);
    NotifyPlayerAttached(players->player);
    return players->player;
}

Handle<PlayerPuppet> LocalPlayer() {
    auto* players = SystemOf<PlayerSystem>(playerSystemClass);
    return players ? players->player : Handle<PlayerPuppet>();
}

void RemoveLocalPlayer() {
    auto* players = SystemOf<PlayerSystem>(playerSystemClass);
    if (!players || !players->player) return;
    RemoveWorldEntity(players->player->entityId);
    players->player.Reset();
}

uint64_t TeleportCount() {
    auto* facility = SystemOf<TeleportationFacility>(facilityClass);
    return facility ? facility->teleports : 0;
}

void RegisterWorldTypes(TypeSystem& types) {
    puppetClass = RegisterClass<Puppet>(types, "gamePuppet", "gameObject");
    // The scripts' own class between the engine's puppet and its kinds; its natives are
    // ai_controller.cpp's.
    scriptedPuppetClass = NewTypeObject<AbstractClass>("ScriptedPuppet", puppetClass);
    types.RegisterType(scriptedPuppetClass, types.NextAsyncTypeId());
    playerPuppetClass = RegisterClass<PlayerPuppet>(types, "PlayerPuppet", "ScriptedPuppet");
    npcPuppetClass = RegisterClass<NPCPuppet>(types, "NPCPuppet", "ScriptedPuppet");
    vehicleClass = RegisterClass<VehicleObject>(types, "vehicleBaseObject", "gameObject");
    wheeledVehicleClass = RegisterClass<VehicleObject>(types, "vehicleWheeledBaseObject", "vehicleBaseObject");
    playerSystemClass = RegisterClass<PlayerSystem>(types, "cpPlayerSystem", "gameIGameSystem");
    facilityClass = RegisterClass<TeleportationFacility>(types, "gameTeleportationFacility", "gameIGameSystem");
    types.SetScriptToNative("VehicleObject", "vehicleBaseObject");
    types.SetNativeToScript("vehicleBaseObject", "VehicleObject");

    AddFunction(types, playerSystemClass, FunctionKind::Member, "GetLocalPlayerControlledGameObject",
                &GetLocalPlayerControlledGameObject, {}, "handle:gameObject");
    AddFunction(types, facilityClass, FunctionKind::Member, "Teleport", &Teleport,
                {"handle:gameObject", "Vector4", "EulerAngles"}, "");
    AddFunction(types, vehicleClass, FunctionKind::Member, "GetRecordID", &GetRecordID, {}, "TweakDBID");
    AddFunction(types, vehicleClass, FunctionKind::Member, "HasTrafficSlot", &HasTrafficSlot, {}, "Bool");
    AddFunction(types, vehicleClass, FunctionKind::Member, "EnableTransformUpdates", &EnableTransformUpdates, {"Bool"}, "");
    AddFunction(types, vehicleClass, FunctionKind::Member, "PhysicsWakeUp", &PhysicsWakeUp, {}, "");
    AddFunction(types, StructStatics("Quaternion"), FunctionKind::Static, "ToEulerAngles", &QuaternionToEulerAngles,
                {"Quaternion"}, "EulerAngles");
    AddFunction(types, StructStatics("Vector4"), FunctionKind::Static, "Vector4To3", &Vector4To3, {"Vector4"}, "Vector3");
    AddFunction(types, StructStatics("Vector4"), FunctionKind::Static, "Vector3To4", &Vector3To4, {"Vector3"}, "Vector4");
}

void CreateWorldSystems(GameInstance& instance) {
    auto add = [&instance](Class* type, Handle<IGameSystem> system) {
        system->gameInstance = &instance;
        instance.systemMap[type] = system;
        instance.systems.push_back(system);
    };
    add(playerSystemClass, MakeHandle<PlayerSystem>());
    add(facilityClass, MakeHandle<TeleportationFacility>());
}

}  // namespace Engine
