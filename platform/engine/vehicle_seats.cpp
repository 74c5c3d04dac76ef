/*
 * Keeps who sits in which vehicle seat and moves seated characters along with their vehicles.
 * Script requests and AI events either take a seat at once through TakeSeat or wait in
 * pendingMounts for StepSeats, which works off the waiting mounts and then places the seated
 * characters anew. The seats map, keyed by character id, is shared by mounting, dismounting and
 * the queries; its handles are weak, so an entry can outlive its character or vehicle until the
 * next step drops it. RegisterVehicleSeatTypes must come before requests are handled, and
 * CreateVehicleSeatSystems empties the state for a new game instance.
 */
#include "platform/engine/vehicle_seats.h"

#include <cmath>
#include <cstddef>
#include <map>

#include "platform/engine/entity_events.h"
#include "platform/engine/game_system_kit.h"
#include "platform/engine/game_world.h"
#include "platform/engine/name_pool.h"
#include "platform/engine/player_events.h"
#include "platform/engine/rotations.h"
#include "platform/engine/script_world_api.h"
#include "platform/engine/slot_component.h"
#include "platform/engine/world.h"

// Properties sit at fixed places of these classes, which have virtual functions.
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace Engine {
namespace {

// Null until RegisterRequestTypes fills them. The handlers compare incoming objects with these
// classes before they cast.
Class* mountDataClass = nullptr;
Class* aiEventClass = nullptr;
Class* mountAIEventClass = nullptr;
Class* mountRequestClass = nullptr;
Class* unmountRequestClass = nullptr;

// Scripts reach the fields by the offsets registered in RegisterRequestTypes; a new field needs a
// property there to be seen.
class MountEventData final : public IScriptable {
public:
    Class* GetNativeType() override { return mountDataClass; }
    CName slotName;
    EntityID mountParentEntityId{0};
    bool isInstant = false;
    bool ignoreHLS = false;
};

// Base of the mount event in C++ and in the registered types alike; the two hierarchies have to
// match for the casts after an IsA check to hold.
class AIEvent : public IScriptable {
public:
    Class* GetNativeType() override { return aiEventClass; }
    CName name;
};

class MountAIEvent final : public AIEvent {
public:
    Class* GetNativeType() override { return mountAIEventClass; }
    // Typed as any script object here, so AsMountData checks the class before the fields are read.
    Handle<IScriptable> data;
};

class MountingRequest final : public IScriptable {
public:
    Class* GetNativeType() override { return mountRequestClass; }
    EntityID childId{0};
    Handle<IScriptable> mountData;
};

class UnmountingRequest final : public IScriptable {
public:
    Class* GetNativeType() override { return unmountRequestClass; }
    EntityID childId{0};
    bool isInstant = false;
};

class MountingFacility final : public IGameSystem {
public:
    Class* GetNativeType() override { return SystemClass<MountingFacility>(); }
};

// One character's place. The name is the table's own text and not the script's, and workspot is
// set by MountToVehicle only for someone already seated.
struct Seat {
    WeakHandle<Entity> character;
    WeakHandle<Entity> vehicle;
    std::string seat;
    bool workspot = false;
};

// A mount that waits for the next StepSeats. The vehicle is held by id and looked up when the
// mount is due, so one that has gone by then just makes the mount fail.
struct PendingMount {
    WeakHandle<Entity> character;
    EntityID vehicle{0};
    CName seat;
    Handle<IScriptable> request;  // the player's animated request: raised with the mounting event
};

std::map<uint64_t, Seat> seats;  // by character id
std::vector<PendingMount> pendingMounts;
std::map<uint64_t, WeakHandle<Entity>> wrecks;  // by vehicle id
// When off, waiting AI mounts are dropped at the step, not put off; the player's mounts go on.
bool aiMountsTake = true;

struct SeatPlace {
    const char* name;
    Vector4 offset;  // in the car's space: X right, Y forward, Z up
};
// Left and right mirror each other at 0.45 from the middle, and the back row sits 0.95 behind the
// front (0.1 to -0.85).
constexpr SeatPlace kCarSeats[] = {
    {"seat_front_left", {-0.45f, 0.1f, 0.45f, 0}},
    {"seat_front_right", {0.45f, 0.1f, 0.45f, 0}},
    {"seat_back_left", {-0.45f, -0.85f, 0.45f, 0}},
    {"seat_back_right", {0.45f, -0.85f, 0.45f, 0}},
};

// Scripts' names need not be in the name pool: by hash.
const SeatPlace* FindSeatPlace(CName name) {
    // The pointer leads into the constant table, so callers may keep it; nullptr means no such
    // seat.
    for (const SeatPlace& place : kCarSeats) {
        if (name == CName(place.name)) return &place;
    }
    return nullptr;
}

// An unknown name gives an empty string, which equals no stored seat, since TakeSeat stores only
// names from the table.
std::string NameOf(CName seat) {
    const SeatPlace* place = FindSeatPlace(seat);
    return place ? place->name : std::string();
}

// The id alone isn't enough: an entry may belong to an earlier entity with the same id, so the
// object must be the same one. The expiry test covers a new object at a freed address.
bool SeatedHere(const Seat& seat, const Entity& character) { return seat.character.instance == &character && !seat.character.Expired(); }

// The pointer leads into the map and ends with its entry, so nothing may be read through it after
// LeaveSeat.
Seat* FindSeat(const Entity& character) {
    auto found = seats.find(character.entityId.hash);
    return found != seats.end() && SeatedHere(found->second, character) ? &found->second : nullptr;
}

// The map is keyed by character, so an occupant is found by walking the entries. One whose
// character or vehicle has expired no longer holds its seat, even before StepSeats removes it.
bool SeatFree(EntityID vehicle, const std::string& name) {
    for (const auto& [id, seat] : seats) {
        if (!seat.character.Expired() && seat.vehicle.instance && seat.seat == name &&
            static_cast<Entity*>(seat.vehicle.instance)->entityId == vehicle && !seat.vehicle.Expired()) {
            return false;
        }
    }
    return true;
}

// The offset is in the car's space and must be turned before it is added. For an unturned car at
// (10, 20, 0) the front left seat lands at (9.55, 20.1, 0.45). The character takes over the car's
// rotation.
void PlaceOnSeat(Entity& character, const Entity& vehicle, const SeatPlace& place) {
    Quaternion turn = vehicle.WorldOrientation();
    Vector4 at = vehicle.WorldPosition();
    Vector4 offset = Rotate(turn, place.offset);
    character.SetWorldPosition({at.X + offset.X, at.Y + offset.Y, at.Z + offset.Z, 1});
    character.SetWorldOrientation(turn);
}

// A vehicle without occupant slots has every seat of a car.
bool HasSeat(Entity& vehicle, const SeatPlace& place) {
    for (uint32_t i = 0; i < vehicle.componentCount; ++i) {
        auto* slots = dynamic_cast<SlotComponent*>(vehicle.components[i]);
        // The first component with the occupant slots' name decides alone. Its slots are keyed by
        // name hash, as AddOccupantSlots fills them.
        if (slots && slots->name == CName(kOccupantSlots)) return slots->slots.contains(CName(place.name).hash);
    }
    return true;
}

// Seats the character when the vehicle is a car here with that seat free.
bool TakeSeat(const Handle<Entity>& character, EntityID vehicleId, CName seatName) {
    Handle<Entity> vehicle = FindWorldEntity(vehicleId);
    const SeatPlace* place = FindSeatPlace(seatName);
    // All refusals come before the first change, so a failed request leaves the character in the
    // seat it had. The cast of a missing vehicle gives null, which keeps the later dereference
    // from being reached.
    if (!character || !dynamic_cast<VehicleObject*>(vehicle.Get()) || !place || !HasSeat(*vehicle.Get(), *place)) return false;
    std::string name = place->name;
    Seat* current = FindSeat(*character.Get());
    // Asking for the seat one already has must be told apart, because SeatFree would count the
    // character's own entry as taken. It succeeds and leaves the workspot flag alone.
    bool same = current && current->seat == name && current->vehicle.instance == vehicle.Get();
    if (!same && !SeatFree(vehicleId, name)) return false;
    if (same) return true;
    // One entry per character: a move from the front left to the back left seat overwrites the old
    // entry and so frees the front seat. The workspot has to be entered anew.
    seats[character->entityId.hash] = Seat{WeakHandle<Entity>(character), WeakHandle<Entity>(vehicle), name, false};
    MountInVehicle(character->entityId, vehicleId);
    PlaceOnSeat(*character.Get(), *vehicle.Get(), *place);
    return true;
}

// Does nothing for a character without a seat, so callers needn't check first. The entry and the
// mounted state set by MountInVehicle are ended together.
void LeaveSeat(const Entity& character) {
    if (!FindSeat(character)) return;
    seats.erase(character.entityId.hash);
    Dismount(character.entityId);
}

// Checks the registered class before the static cast; null and objects that aren't entities give
// nullptr.
Entity* AsEntity(IScriptable* object) {
    if (!object || !object->GetType()->IsA(TypeSystem::Get().GetClass("entEntity"))) return nullptr;
    return static_cast<Entity*>(object);
}

Handle<Entity> EntityHandle(IScriptable* object) {
    Entity* entity = AsEntity(object);
    return entity ? Handle<Entity>(entity) : Handle<Entity>();
}

// An empty handle or an object of another class gives nullptr, which the callers treat as a
// request without data.
MountEventData* AsMountData(const Handle<IScriptable>& data) {
    return data && data->GetType()->IsA(mountDataClass) ? static_cast<MountEventData*>(data.Get()) : nullptr;
}

// The AI's answer to its "Mount" event, raised on the character like any event.
void OnMountAIEvent(IScriptable* context, StackFrame* frame, void*, IType*) {
    Handle<IScriptable> event;
    frame->ReadArgument(&event);
    frame->SkipEndOfArguments();
    if (!event || !event->GetType()->IsA(mountAIEventClass)) return;
    auto* mount = static_cast<MountAIEvent*>(event.Get());
    MountEventData* data = AsMountData(mount->data);
    // The event class carries a name of its own, so both the name and the data must fit; other
    // events pass without effect.
    if (mount->name != CName("Mount") || !data) return;
    // Seat and vehicle aren't checked here, as TakeSeat does that when the mount is due. The
    // request stays empty, which marks the mount as the AI's in StepSeats.
    pendingMounts.push_back({WeakHandle<Entity>(EntityHandle(context)), data->mountParentEntityId, data->slotName});
}

// The empty handle is ruled out first: with no local player, null would otherwise equal null.
bool IsLocalPlayer(const Handle<Entity>& character) { return character && character.Get() == LocalPlayer().Get(); }

// The player's own mounting events come as the game's: at the next frame's start, on the player.
void QueuePlayerMounting(const Handle<Entity>& player, EntityID vehicle, const Handle<IScriptable>& request, bool unmount) {
    // Looked up by id and held weakly, so the waiting event doesn't keep the vehicle alive.
    WeakHandle<IScriptable> other(Handle<IScriptable>(FindWorldEntity(vehicle)));
    if (unmount) {
        Handle<UnmountingEvent> event = MakeHandle<UnmountingEvent>();
        event->relationship.otherObject = other;
        QueueEntityEvent(Handle<IScriptable>(player), event);
        return;
    }
    Handle<MountingEvent> event = MakeHandle<MountingEvent>();
    event->relationship.otherObject = other;
    event->request = request;
    QueueEntityEvent(Handle<IScriptable>(player), event);
}

// An animated request of the player's seats him at the next world step, after the way in.
bool MountPlayer(const Handle<Entity>& player, const Handle<IScriptable>& request, const MountEventData& data) {
    // Seats first and announces afterwards, so the player gets no mounting event for a seat that
    // was refused.
    if (data.isInstant) {
        bool seated = TakeSeat(player, data.mountParentEntityId, data.slotName);
        if (seated) QueuePlayerMounting(player, data.mountParentEntityId, request, false);
        return seated;
    }
    Handle<Entity> vehicle = FindWorldEntity(data.mountParentEntityId);
    const SeatPlace* place = FindSeatPlace(data.slotName);
    // Asks much the same as TakeSeat but changes nothing, to give the script an answer now.
    // TakeSeat checks again at the step, since another character may have taken the seat by then.
    bool possible = dynamic_cast<VehicleObject*>(vehicle.Get()) && place && HasSeat(*vehicle.Get(), *place) &&
                    SeatFree(data.mountParentEntityId, place->name);
    // The request travels along to be put on the mounting event. True here means accepted, not yet
    // seated.
    if (possible) pendingMounts.push_back({WeakHandle<Entity>(player), data.mountParentEntityId, data.slotName, request});
    return possible;
}

void Mount(IScriptable*, StackFrame* frame, void* result, IType*) {
    Handle<IScriptable> request;
    frame->ReadArgument(&request);
    frame->SkipEndOfArguments();
    // A null request or one of another class leaves all that follows empty, and the answer is
    // false.
    auto* mounting = request && request->GetType()->IsA(mountRequestClass) ? static_cast<MountingRequest*>(request.Get()) : nullptr;
    MountEventData* data = mounting ? AsMountData(mounting->mountData) : nullptr;
    Handle<Entity> character = mounting ? FindWorldEntity(mounting->childId) : Handle<Entity>();
    bool seated = false;
    // Only the player can have a delayed way in; other characters are seated at once, whatever
    // isInstant says.
    if (data && IsLocalPlayer(character)) seated = MountPlayer(character, request, *data);
    else if (data) seated = TakeSeat(character, data->mountParentEntityId, data->slotName);
    if (result) *static_cast<bool*>(result) = seated;
}

void Unmount(IScriptable*, StackFrame* frame, void* result, IType*) {
    Handle<IScriptable> request;
    frame->ReadArgument(&request);
    frame->SkipEndOfArguments();
    auto* unmounting = request && request->GetType()->IsA(unmountRequestClass) ? static_cast<UnmountingRequest*>(request.Get()) : nullptr;
    Handle<Entity> character = unmounting ? FindWorldEntity(unmounting->childId) : Handle<Entity>();
    Seat* seat = character ? FindSeat(*character.Get()) : nullptr;
    // The event is queued before LeaveSeat, because the vehicle is read from the entry that
    // LeaveSeat erases. Other characters leave without an event from here.
    if (seat && IsLocalPlayer(character)) {
        Handle<Entity> vehicle = seat->vehicle.Lock();
        if (vehicle) QueuePlayerMounting(character, vehicle->entityId, {}, true);
    }
    if (seat) LeaveSeat(*character.Get());
    if (result) *static_cast<bool*>(result) = seat != nullptr;
}

// Seats nobody: it marks the workspot of a character that already sits in the named seat of this
// very vehicle. The two times and the entry name are read only to take the arguments in their
// order.
void MountToVehicle(IScriptable*, StackFrame* frame, void* result, IType*) {
    Handle<IScriptable> vehicle, child;
    float slideTime = 0, animDelay = 0;
    CName slotComponent, seatName, entry;
    frame->ReadArgument(&vehicle);
    frame->ReadArgument(&child);
    frame->ReadArgument(&slideTime);
    frame->ReadArgument(&animDelay);
    frame->ReadArgument(&slotComponent);
    frame->ReadArgument(&seatName);
    frame->ReadArgument(&entry);
    frame->SkipEndOfArguments();
    Entity* character = AsEntity(child.Get());
    Seat* seat = character ? FindSeat(*character) : nullptr;
    // An unknown seat name turns into an empty string here and so can't match.
    bool taken = seat && seat->vehicle.instance == vehicle.Get() && slotComponent == CName("OccupantSlots") &&
                 seat->seat == NameOf(seatName);
    if (taken) seat->workspot = true;
    if (result) *static_cast<bool*>(result) = taken;
}

void UnmountFromVehicle(IScriptable*, StackFrame* frame, void* result, IType*) {
    Handle<IScriptable> vehicle, child;
    bool instant = false;
    frame->ReadArgument(&vehicle);
    frame->ReadArgument(&child);
    frame->ReadArgument(&instant);
    frame->SkipEndOfArguments();
    Entity* character = AsEntity(child.Get());
    Seat* seat = character ? FindSeat(*character) : nullptr;
    // Ends the workspot alone; the character keeps the seat until it is unmounted. Without a
    // workspot in this vehicle the answer is false and nothing changes.
    bool ended = seat && seat->workspot && seat->vehicle.instance == vehicle.Get();
    if (ended) seat->workspot = false;
    if (result) *static_cast<bool*>(result) = ended;
}

void IsMountedToVehicle(IScriptable*, StackFrame* frame, void* result, IType*) {
    ScriptGameInstance game{};
    Handle<IScriptable> object;
    frame->ReadArgument(&game);
    frame->ReadArgument(&object);
    frame->SkipEndOfArguments();
    Entity* character = AsEntity(object.Get());
    if (result) *static_cast<bool*>(result) = character && FindSeat(*character);
}

void IsSlotOccupied(IScriptable*, StackFrame* frame, void* result, IType*) {
    ScriptGameInstance game{};
    EntityID vehicle{};
    CName slot;
    frame->ReadArgument(&game);
    frame->ReadArgument(&vehicle);
    frame->ReadArgument(&slot);
    frame->SkipEndOfArguments();
    // A slot name that isn't in the table answers false, and so does a vehicle id that no seated
    // character has.
    if (result) *static_cast<bool*>(result) = FindSeatPlace(slot) && !SeatFree(vehicle, NameOf(slot));
}

void SetAnimsetOverrideForPassenger(IScriptable*, StackFrame* frame, void* result, IType*) {
    Handle<IScriptable> passenger, vehicle;
    CName seat;
    float weight = 0;
    frame->ReadArgument(&passenger);
    frame->ReadArgument(&vehicle);
    frame->ReadArgument(&seat);
    frame->ReadArgument(&weight);
    frame->SkipEndOfArguments();
    // The answer tells whether passenger, vehicle and seat name fit, as 1 or 0; no state is
    // changed.
    bool applies = AsEntity(passenger.Get()) && dynamic_cast<VehicleObject*>(vehicle.Get()) && FindSeatPlace(seat);
    if (result) *static_cast<int32_t*>(result) = applies ? 1 : 0;
}

// Checks the object as well as the id, like SeatedHere, so a new vehicle under a wreck's id
// doesn't count as destroyed.
bool IsWreck(const Entity& vehicle) {
    auto found = wrecks.find(vehicle.entityId.hash);
    return found != wrecks.end() && found->second.instance == &vehicle && !found->second.Expired();
}

void IsDestroyed(IScriptable* context, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    if (result) *static_cast<bool*>(result) = IsWreck(*static_cast<Entity*>(context));
}

void GetCurrentSpeed(IScriptable* context, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    Vector4 v = static_cast<Entity*>(context)->linearVelocity;
    // The length over three axes, without W: a velocity of (3, 4, 0) gives 5.
    if (result) *static_cast<float*>(result) = std::sqrt(v.X * v.X + v.Y * v.Y + v.Z * v.Z);
}

// Registers T under the engine's name and ties the script's name to it both ways. The caller must
// store the result in the global that T's GetNativeType answers with, and the parent must be
// registered already.
template <class T>
Class* RegisterData(TypeSystem& types, const char* engineName, const char* scriptName, Class* parent) {
    Class* type = RegisterNativeClass<T>(types, engineName, parent);
    types.SetScriptToNative(scriptName, engineName);
    types.SetNativeToScript(engineName, scriptName);
    return type;
}

void RegisterRequestTypes(TypeSystem& types) {
    Class* object = types.GetClass("IScriptable");
    // Order matters: the data class comes before the properties that name it as a handle, and the
    // AI event before the mount event that takes it as parent.
    mountDataClass = RegisterData<MountEventData>(types, "gameMountEventData", "MountEventData", object);
    mountDataClass->AddProperty("CName", "slotName", offsetof(MountEventData, slotName));
    mountDataClass->AddProperty("entEntityID", "mountParentEntityId", offsetof(MountEventData, mountParentEntityId));
    mountDataClass->AddProperty("Bool", "isInstant", offsetof(MountEventData, isInstant));
    mountDataClass->AddProperty("Bool", "ignoreHLS", offsetof(MountEventData, ignoreHLS));
    aiEventClass = RegisterData<AIEvent>(types, "AIAIEvent", "AIEvent", types.GetClass("redEvent"));
    aiEventClass->AddProperty("CName", "name", offsetof(AIEvent, name));
    mountAIEventClass = RegisterData<MountAIEvent>(types, "AIMountAIEvent", "MountAIEvent", aiEventClass);
    mountAIEventClass->AddProperty("handle:gameMountEventData", "data", offsetof(MountAIEvent, data));
    mountRequestClass = RegisterData<MountingRequest>(types, "gamemountingMountingRequest", "MountingRequest", object);
    mountRequestClass->AddProperty("entEntityID", "childId", offsetof(MountingRequest, childId));
    mountRequestClass->AddProperty("handle:gameMountEventData", "mountData", offsetof(MountingRequest, mountData));
    unmountRequestClass = RegisterData<UnmountingRequest>(types, "gamemountingUnmountingRequest", "UnmountingRequest", object);
    unmountRequestClass->AddProperty("entEntityID", "childId", offsetof(UnmountingRequest, childId));
    unmountRequestClass->AddProperty("Bool", "isInstant", offsetof(UnmountingRequest, isInstant));
    // The mounting event's class exists already and gets its request property here, once the
    // request's class is registered.
    types.GetClass("gamemountingMountingEvent")->AddProperty("handle:gamemountingMountingRequest", "request", offsetof(MountingEvent, request));
}

}  // namespace

// A seat whose vehicle has gone answers nullopt, even while its entry still waits for StepSeats to
// remove it.
std::optional<SeatTaken> SeatOf(const Entity& character) {
    Seat* seat = FindSeat(character);
    Handle<Entity> vehicle = seat ? seat->vehicle.Lock() : Handle<Entity>();
    if (!vehicle) return std::nullopt;
    return SeatTaken{vehicle->entityId, seat->seat, seat->workspot};
}

void SetAIMountsTake(bool take) { aiMountsTake = take; }

// Gives the vehicle all four seats of the table as slots, under the hashes that HasSeat looks for.
// The owner is held weakly, so vehicle and component don't keep each other alive.
void AddOccupantSlots(Entity& vehicle) {
    Handle<SlotComponent> component = MakeHandle<SlotComponent>();
    component->name = NamePool::Add(kOccupantSlots);
    component->owner = WeakHandle<Entity>(Handle<Entity>(&vehicle));
    for (const SeatPlace& place : kCarSeats) component->slots[NamePool::Add(place.name).hash] = place.offset;
    vehicle.AddComponent(component);
}

// Follows the rules of a script's request but queues no mounting event, even for the player.
bool SeatCharacter(const Handle<Entity>& character, EntityID vehicle, CName seat) { return TakeSeat(character, vehicle, seat); }

void UnseatCharacter(const Entity& character) { LeaveSeat(character); }

// Builds the chain of event, request and data that a mount carries, but neither queues the event
// nor seats anyone. Without a local player the request's childId stays 0.
Handle<IScriptable> NewMountingEvent(EntityID vehicle, CName seat) {
    Handle<MountEventData> data = MakeHandle<MountEventData>();
    data->slotName = seat;
    data->mountParentEntityId = vehicle;
    Handle<MountingRequest> request = MakeHandle<MountingRequest>();
    if (Handle<PlayerPuppet> player = LocalPlayer()) request->childId = player->entityId;
    request->mountData = data;
    Handle<MountingEvent> event = MakeHandle<MountingEvent>();
    event->relationship.otherObject = WeakHandle<IScriptable>(Handle<IScriptable>(FindWorldEntity(vehicle)));
    event->request = request;
    return event;
}

void SetVehicleDestroyed(const Handle<Entity>& vehicle, bool destroyed) {
    if (!vehicle) return;
    // The weak handle doesn't keep the wreck alive; a vehicle that goes away simply stops counting
    // as one in IsWreck.
    if (destroyed) wrecks[vehicle->entityId.hash] = WeakHandle<Entity>(vehicle);
    else wrecks.erase(vehicle->entityId.hash);
}

// Waiting mounts come first, so that a character seated in this step is also covered by the
// placing loop below.
void StepSeats() {
    std::vector<PendingMount> due;
    // The swap empties the shared list before the work starts, so a mount added during the loop
    // waits for the next step and can't upset the iteration.
    due.swap(pendingMounts);
    for (const PendingMount& mount : due) {
        Handle<Entity> character = mount.character.Lock();
        // A request marks the player's mount, which isn't subject to aiMountsTake. The event
        // follows only when the seat was really taken; a character that has gone gives an empty
        // handle, which TakeSeat refuses.
        if (mount.request) {
            if (TakeSeat(character, mount.vehicle, mount.seat)) QueuePlayerMounting(character, mount.vehicle, mount.request, false);
            continue;
        }
        if (aiMountsTake) TakeSeat(character, mount.vehicle, mount.seat);
    }
    for (auto it = seats.begin(); it != seats.end();) {
        Handle<Entity> character = it->second.character.Lock();
        Handle<Entity> vehicle = it->second.vehicle.Lock();
        if (!character || !vehicle) {
            // The character may no longer exist, so its id is taken from the map's key. erase
            // hands back the next entry, which is why the loop has no step of its own.
            Dismount(EntityID{it->first});
            it = seats.erase(it);
            continue;
        }
        // Repeated at every step so that the occupants follow a moving vehicle. The seat is always
        // found, because TakeSeat stores only names from the table.
        PlaceOnSeat(*character.Get(), *vehicle.Get(), *FindSeatPlace(CName(it->second.seat.c_str())));
        ++it;
    }
}

void RegisterVehicleSeatTypes(TypeSystem& types) {
    // Comes first because the functions below name these classes in their parameters.
    RegisterRequestTypes(types);
    Function* onMount = types.CreateFunction(FunctionKind::Member, types.GetClass("gamePuppet"), "OnMountAIEvent", "OnMountAIEvent",
                                             &OnMountAIEvent, kFunctionNative | kFunctionEvent);
    // The parameter is the base AI event, so the handler itself has to sort out the mount events.
    onMount->AddParam("handle:AIAIEvent", "evt");
    types.GetClass("gamePuppet")->AddFunction(onMount);
    RegisterGameSystem<MountingFacility>(types, "gamemountingMountingFacility", "MountingFacility", "GetMountingFacility",
                                         "handle:gamemountingMountingFacility");
    AddNativeFunction(FunctionKind::Member, SystemClass<MountingFacility>(), "Mount", &Mount, {"handle:gamemountingMountingRequest"}, "Bool");
    AddNativeFunction(FunctionKind::Member, SystemClass<MountingFacility>(), "Unmount", &Unmount, {"handle:gamemountingUnmountingRequest"},
                      "Bool");
    Class* workspots = types.GetClass("gameWorkspotGameSystem");  // the workspots' system, registered before
    AddNativeFunction(FunctionKind::Member, workspots, "MountToVehicle", &MountToVehicle,
                      {"handle:gameObject", "handle:gameObject", "Float", "Float", "CName", "CName", "CName"}, "Bool");
    AddNativeFunction(FunctionKind::Member, workspots, "UnmountFromVehicle", &UnmountFromVehicle,
                      {"handle:gameObject", "handle:gameObject", "Bool"}, "Bool");
    // These three are static and have no object to start from, so the character or vehicle comes
    // in as an argument.
    Class* component = types.GetClass("VehicleComponent");  // vehicle_component.h
    AddNativeFunction(FunctionKind::Static, component, "IsMountedToVehicle", &IsMountedToVehicle, {"ScriptGameInstance", "handle:gameObject"},
                      "Bool");
    AddNativeFunction(FunctionKind::Static, component, "IsSlotOccupied", &IsSlotOccupied, {"ScriptGameInstance", "entEntityID", "CName"}, "Bool");
    AddNativeFunction(FunctionKind::Static, component, "SetAnimsetOverrideForPassenger", &SetAnimsetOverrideForPassenger,
                      {"handle:gameObject", "handle:vehicleBaseObject", "CName", "Float"}, "Int32");
    Class* vehicle = types.GetClass("vehicleBaseObject");
    AddNativeFunction(FunctionKind::Member, vehicle, "IsDestroyed", &IsDestroyed, {}, "Bool");
    AddNativeFunction(FunctionKind::Member, vehicle, "GetCurrentSpeed", &GetCurrentSpeed, {}, "Float");
}

void CreateVehicleSeatSystems(GameInstance& instance) {
    // The containers are global and outlive a game instance, so without this the seats, waiting
    // mounts and wrecks of the former game would carry over. aiMountsTake keeps its setting.
    seats.clear();
    pendingMounts.clear();
    wrecks.clear();
    AddGameSystem<MountingFacility>(instance);
}

}  // namespace Engine
