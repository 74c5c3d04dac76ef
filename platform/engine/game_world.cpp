/*
 * Registers the native classes of puppets, vehicles and two game systems, and brings the local
 * player into the world and out of it. RegisterWorldTypes fills the class pointers that
 * GetNativeType answers and that key the systems in an instance's map, so it has to run before
 * CreateWorldSystems and before an object is asked for its type. Host functions reach the systems
 * through the current game instance, while script natives get theirs as the context of the call.
 */
#include "platform/engine/game_world.h"

#include <cstddef>

#include "platform/engine/class_type.h"
#include "platform/engine/game_instance.h"
#include "platform/engine/game_system_kit.h"
#include "platform/engine/memory.h"
#include "platform/engine/native_function.h"
#include "platform/engine/player_hud.h"
#include "platform/engine/script_systems.h"
#include "platform/engine/session_state.h"
#include "platform/engine/slot_component.h"
#include "platform/engine/stack_frame.h"
#include "platform/engine/type_system.h"
#include "platform/engine/world.h"

namespace Engine {
namespace {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// VehicleObject has a base and virtual functions, so it is not standard-layout and offsetof on it
// draws the warning silenced above. The first padding array is computed from sizeof(GameObject)
// and absorbs its growth; the later ones use fixed offsets, so a new field between them must be
// taken out of the padding or the build stops here.
static_assert(offsetof(VehicleObject, mask) == 0x260);
static_assert(offsetof(VehicleObject, steeringInput) == 0x278);
static_assert(offsetof(VehicleObject, wheelPhysics) == 0x2D0);
static_assert(offsetof(VehicleObject, deformation) == 0x620);
#pragma GCC diagnostic pop

class PlayerSystem final : public IGameSystem {
public:
    Class* GetNativeType() override;
    // Null before the first spawn and after a removal; LocalPlayer and the script getter hand it
    // out as it is.
    Handle<PlayerPuppet> player;
};

class TeleportationFacility final : public IGameSystem {
public:
    Class* GetNativeType() override;
    uint64_t teleports = 0;
};

// Null until RegisterWorldTypes runs. SystemOf answers null for a null class, so host calls made
// before that find no system.
Class* puppetClass = nullptr;
Class* scriptedPuppetClass = nullptr;
Class* playerPuppetClass = nullptr;
Class* npcPuppetClass = nullptr;
Class* vehicleClass = nullptr;
Class* wheeledVehicleClass = nullptr;
Class* playerSystemClass = nullptr;
Class* facilityClass = nullptr;

// Looks up by a given class pointer where CurrentSystem uses SystemClass<T>(): the player system
// is registered through RegisterClass, which leaves its SystemClass null. The cast is unchecked,
// so `type` must be the class that System was registered under.
template <class System>
System* SystemOf(Class* type) {
    GameInstance* instance = CurrentGameInstance();
    if (!instance || !type) return nullptr;
    return static_cast<System*>(instance->GetSystem(type).Get());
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
    // Tested only after every argument is read, so the frame stands past the call even when
    // nothing moves. Such a call is not counted as a teleport.
    if (!object) return;
    auto* entity = static_cast<Entity*>(object.Get());
    entity->SetWorldPosition(position);
    entity->SetWorldOrientation(ToQuaternion(angles));
    ++static_cast<TeleportationFacility*>(context)->teleports;
}

// The game's own objects are players by their class: the local player's puppet.
void IsPlayer(IScriptable* context, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    if (result) *static_cast<bool*>(result) = context->GetType()->IsA(playerPuppetClass);
}

void GetRecordID(IScriptable* context, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    if (result) *static_cast<TweakDBID*>(result) = static_cast<VehicleObject*>(context)->record;
}

// --- registration ---

template <class T>
Class* RegisterClass(TypeSystem& types, const char* name, const char* parentName) {
    // Lives as long as the process, like every type of the type system.
    auto* type = NewTypeObject<NativeClass<T>>(name);
    // The parent is found by name, so it has to be registered before its children.
    type->parent = types.GetClass(parentName);
    type->flags = kClassNative;
    types.RegisterType(type, types.NextAsyncTypeId());
    return type;
}

}  // namespace

Class* Puppet::GetNativeType() { return puppetClass; }
Class* PlayerPuppet::GetNativeType() { return playerPuppetClass; }
Class* NPCPuppet::GetNativeType() { return npcPuppetClass; }
// One C++ class stands behind two native classes. The flag is read on each call, so the answer
// follows a later change of `wheeled`.
Class* VehicleObject::GetNativeType() { return wheeled ? wheeledVehicleClass : vehicleClass; }

// The stand-in's cars have four wheels of 0.35 m.
VehicleObject::VehicleObject()
    : wheelPhysics(new WheelPhysics(this, WheelPhysics::Kind::Car, 4, 0.35f)), deformation(new VehicleDeformation()) {
    deformation->vehicle = this;
}

// The constructor made both parts and the object holds them by raw pointer, so they are freed
// here.
VehicleObject::~VehicleObject() {
    delete wheelPhysics;
    delete deformation;
}
Class* PlayerSystem::GetNativeType() { return playerSystemClass; }
Class* TeleportationFacility::GetNativeType() { return facilityClass; }

// The order matters: the old puppet leaves the live entities by its own id first, so the new one
// may reuse that id. The new puppet then gets its id, place and body slots before AddWorldEntity
// makes it live, and the notice and the HUD calls come last.
Handle<PlayerPuppet> SpawnLocalPlayer(EntityID id, Vector4 position, float yawDegrees) {
    auto* players = SystemOf<PlayerSystem>(playerSystemClass);
    if (!players) return {};
    if (players->player) RemoveWorldEntity(players->player->entityId);
    // Stored before AddWorldEntity, so code that runs while the puppet attaches already gets it
    // from LocalPlayer.
    players->player = MakeHandle<PlayerPuppet>();
    players->player->entityId = id;
    players->player->SetWorldPosition(position);
    players->player->SetWorldOrientation(ToQuaternion({0, 0, yawDegrees}));
    AddBodySlots(*players->player.Get());
    AddWorldEntity(players->player);
    NotifyPlayerAttached(players->player);
    ShowPlayerHud();
    ShowPlayerAfterSpawn(players->player.Get());
    return players->player;
}

Handle<PlayerPuppet> LocalPlayer() {
    auto* players = SystemOf<PlayerSystem>(playerSystemClass);
    return players ? players->player : Handle<PlayerPuppet>();
}

void RemoveLocalPlayer() {
    auto* players = SystemOf<PlayerSystem>(playerSystemClass);
    if (!players || !players->player) return;
    // The id is read from the puppet, so this comes before the handle is reset. A second removal
    // finds a null handle and returns above.
    RemoveWorldEntity(players->player->entityId);
    players->player.Reset();
}

uint64_t TeleportCount() {
    auto* facility = SystemOf<TeleportationFacility>(facilityClass);
    return facility ? facility->teleports : 0;
}

// Goes from parents to children: gameObject and gameIGameSystem must be known already, then come
// gamePuppet, ScriptedPuppet and its two kinds. The natives follow at the end, when the class
// pointers they are attached to are set.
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
    // Registered the plain way, which adds neither a script name nor an accessor on
    // ScriptGameInstance; the facility below gets both.
    playerSystemClass = RegisterClass<PlayerSystem>(types, "cpPlayerSystem", "gameIGameSystem");
    facilityClass = RegisterGameSystem<TeleportationFacility>(types, "gameTeleportationFacility", "TeleportationFacility",
                                                              "GetTeleportationFacility", "handle:gameTeleportationFacility");
    types.SetScriptToNative("VehicleObject", "vehicleBaseObject");
    types.SetNativeToScript("vehicleBaseObject", "VehicleObject");

    AddNativeFunction(FunctionKind::Member, playerSystemClass, "GetLocalPlayerControlledGameObject",
                      &GetLocalPlayerControlledGameObject, {}, "handle:gameObject");
    AddNativeFunction(FunctionKind::Member, facilityClass, "Teleport", &Teleport, {"handle:gameObject", "Vector4", "EulerAngles"}, "");
    AddNativeFunction(FunctionKind::Member, types.GetClass("gameObject"), "IsPlayer", &IsPlayer, {}, "Bool");
    AddNativeFunction(FunctionKind::Member, vehicleClass, "GetRecordID", &GetRecordID, {}, "TweakDBID");
    AddNativeFunction(FunctionKind::Member, vehicleClass, "HasTrafficSlot", &HasTrafficSlot, {}, "Bool");
    AddNativeFunction(FunctionKind::Member, vehicleClass, "EnableTransformUpdates", &EnableTransformUpdates, {"Bool"}, "");
    AddNativeFunction(FunctionKind::Member, vehicleClass, "PhysicsWakeUp", &PhysicsWakeUp, {}, "");
}

// Does what AddGameSystem does, but with the class passed in, because the player system has no
// SystemClass. The classes must be registered by now: with null pointers both systems would share
// one key and the second would replace the first in the map.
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
