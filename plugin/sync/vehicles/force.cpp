/*
 * Places cars through engine functions found by checked address, and keeps track of which cars it
 * has taken from their own control. Apply and PlaceTraffic switch a car over on the first call,
 * remember the switches under its entity id and then place it on each call; HandBack reads the
 * remembered switches to undo them. All of it shares one ModuleState without a lock, so it belongs
 * on the game thread. The engine functions are resolved on first use and kept, while the move
 * system is looked up again after a world change. When a needed function or a sound target is
 * lacking, placing returns false and leaves the car untouched.
 */
#include "plugin/sync/vehicles/force.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>
#include <string>
#include <unordered_map>

#include "platform/engine/build_bytes.h"
#include "platform/engine/class_type.h"
#include "platform/engine/game_instance.h"
#include "platform/engine/vehicle_functions.h"
#include "platform/win/modules.h"
#include "plugin/core/base/class_lookup.h"
#include "plugin/core/base/entity_transform.h"
#include "plugin/core/base/game_runtime.h"
#include "plugin/core/base/game_thread.h"
#include "plugin/core/base/log.h"
#include "plugin/core/base/readable_memory.h"
#include "plugin/core/base/script_method.h"
#include "plugin/sync/common/car_reads.h"

namespace VehicleForce {
namespace {

using namespace Vantorel;

// Called every frame: each found once, not by name at every call.
constinit ScriptMethod hasTrafficSlot("HasTrafficSlot");
constinit ScriptMethod enableTransformUpdates("EnableTransformUpdates");
constinit ScriptMethod physicsWakeUp("PhysicsWakeUp");

// These bits record what was changed on a forced car, so that HandBack reverses just that.
constexpr uint8_t kBodyOff = 1;
constexpr uint8_t kSimpleOn = 2;
constexpr float kUnitsPerMetre = 131072;        // 2^17
constexpr float kPositionLimit = 16383;         // m: beyond, the fixed point overflows 32 bits
constexpr size_t kProbeLength = 48;

// The first three are used as a set: if one is missing, all are cleared and the module is
// unavailable.
struct EngineFunctions {
    Engine::VehiclePlacementFn place = nullptr;
    Engine::VehiclePhysicsFlagFn physicsFlag = nullptr;
    Engine::VehicleControlSwitchFn controlSwitch = nullptr;
    Engine::TrafficReleaseFn trafficRelease = nullptr;  // optional
};

struct ModuleState {
    bool resolved = false;
    bool available = false;
    EngineFunctions functions;
    // Entity hash to the switch bits last applied. Being in the map is what makes a car forced;
    // the bits may be 0, for a car that keeps its body and has no simple movement.
    std::unordered_map<uint64_t, uint8_t> forcedCars;
    // Once per world.
    bool moveSystemResolved = false;
    // A plain pointer that does not keep the system alive, so it must be dropped when the world
    // changes.
    Engine::IGameSystem* moveSystem = nullptr;
    Engine::SimpleMovementFn simpleMovement = nullptr;
};

ModuleState& State() {
    static ModuleState state;
    return state;
}

template <class Fn>
Fn Checked(uint32_t addressId) {
    return reinterpret_cast<Fn>(ResolveCheckedAddress(addressId));
}

void LogProbe(const char* name, uintptr_t address) {
    if (address == 0 || !IsReadableMemory(reinterpret_cast<const void*>(address), kProbeLength)) {
        Log::Info("[vehicleforce] probe %s: not readable (%p)", name, reinterpret_cast<void*>(address));
        return;
    }
    std::string bytes;
    const auto* code = reinterpret_cast<const uint8_t*>(address);
    for (size_t i = 0; i < kProbeLength; ++i) {
        // Two hex digits, a space and the terminating zero fill the four characters exactly.
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02x ", code[i]);
        bytes += hex;
    }
    // The offset from the module's base is logged because the load address may differ between
    // runs.
    auto imageBase = reinterpret_cast<uintptr_t>(Win::GetModuleHandle(nullptr));
    Log::Info("[vehicleforce] probe %s: rva 0x%llx: %s", name, static_cast<unsigned long long>(address - imageBase),
              bytes.c_str());
}

// The system's interface table, or null when the system cannot be read.
void** InterfaceTable(Engine::IGameSystem* system) {
    // The interface table's address is the first pointer-sized field of the object, so only that
    // much has to be readable.
    if (!system || !IsReadableMemory(system, sizeof(void*))) return nullptr;
    return *reinterpret_cast<void***>(system);
}

// The address in slot 62 of the table, or 0 when the slot cannot be read.
uintptr_t SimpleMovementSlot(void** table) {
    void** slot = table ? table + Engine::kSimpleMovementSlot : nullptr;
    // Only the slot is checked here; the caller must check the function it points to before
    // reading it.
    if (!slot || !IsReadableMemory(slot, sizeof(void*))) return 0;
    return reinterpret_cast<uintptr_t>(*slot);
}

void LogMoveSystemClasses() {
    for (const char* name : {"vehicleIMoveSystem", "vehicleMoveSystem", "gameIVehicleMoveSystem"}) {
        // A fresh cache for each name, because one cache holds one class. This function only logs;
        // nothing is decided by what it finds.
        std::atomic<Engine::Class*> cache{nullptr};
        Engine::Class* type = LookUpClassOnce(cache, name);
        Engine::GameInstance* instance = Engine::CurrentGameInstance();
        if (!type || !instance) {
            Log::Info("[vehicleforce] probe: class %s %s", name, type ? "known, no game instance" : "unknown");
            continue;
        }
        Engine::Handle<Engine::IGameSystem> system = instance->GetSystem(type);
        Log::Info("[vehicleforce] probe: class %s, system %p", name, static_cast<void*>(system.Get()));
        if (!system) continue;
        void** table = InterfaceTable(system.Get());
        LogProbe("move system table", reinterpret_cast<uintptr_t>(table));
        LogProbe("move system slot 62", SimpleMovementSlot(table));
    }
}

void Resolve() {
    ModuleState& state = State();
    if (state.resolved) return;
    // Set before the work, so a failed check is not tried again on each frame.
    state.resolved = true;
    EngineFunctions& f = state.functions;
    f.place = Checked<Engine::VehiclePlacementFn>(Engine::kVehiclePlacementAddressId);
    f.physicsFlag = Checked<Engine::VehiclePhysicsFlagFn>(Engine::kVehiclePhysicsFlagAddressId);
    f.controlSwitch = Checked<Engine::VehicleControlSwitchFn>(Engine::kVehicleControlSwitchAddressId);
    state.available = f.place && f.physicsFlag && f.controlSwitch;
    if (state.available) {
        f.trafficRelease = Checked<Engine::TrafficReleaseFn>(Engine::kTrafficReleaseAddressId);
        if (!f.trafficRelease) {
            Log::Warning("[vehicleforce] traffic release does not match this game build, traffic cars keep their lane");
        }
    } else {
        // Drops the functions that did match, so a partial set cannot be called.
        f = EngineFunctions{};
        Log::Warning("[vehicleforce] engine functions do not match this game build, cars keep the teleport path");
    }
    // The probes run whether or not the functions matched, and do not change the outcome.
    LogProbe("traffic release", Vantorel::ResolveCheckedAddress(Engine::kTrafficReleaseAddressId));
    LogMoveSystemClasses();
}

bool Available() {
    Resolve();
    return State().available;
}

// Asked again on each call, because a car that was forced earlier may since have left attach state
// 4.
bool CanForce(Engine::IScriptable* car) { return IsVehicleObject(car) && EntityAttachState(car) == 4; }

// Keeps the fixed point within range and the quaternion's length between about 0.71 and 1.22. This
// also refuses NaN, infinity and a zero quaternion, which TransformOf would divide by.
bool GoodTarget(Engine::Vector4 p, Engine::Quaternion q) {
    for (float axis : {p.X, p.Y, p.Z}) {
        if (!std::isfinite(axis) || std::fabs(axis) >= kPositionLimit) return false;
    }
    float lengthSquared = q.i * q.i + q.j * q.j + q.k * q.k + q.r * q.r;
    return std::isfinite(lengthSquared) && lengthSquared >= 0.5f && lengthSquared <= 1.5f;
}

// Needs a target that passed GoodTarget. Positions become whole units, 1.5 m being 196608, so they
// are exact to a few micrometres; the orientation is scaled to length 1.
Engine::WorldTransform TransformOf(Engine::Vector4 p, Engine::Quaternion q) {
    float length = std::sqrt(q.i * q.i + q.j * q.j + q.k * q.k + q.r * q.r);
    Engine::WorldTransform t;
    t.position[0] = static_cast<int32_t>(std::lround(p.X * kUnitsPerMetre));
    t.position[1] = static_cast<int32_t>(std::lround(p.Y * kUnitsPerMetre));
    t.position[2] = static_cast<int32_t>(std::lround(p.Z * kUnitsPerMetre));
    t.orientation[0] = q.i / length;
    t.orientation[1] = q.j / length;
    t.orientation[2] = q.k / length;
    t.orientation[3] = q.r / length;
    return t;
}

void Place(Engine::IScriptable* car, Engine::Vector4 p, Engine::Quaternion q, float strength) {
    Engine::WorldTransform transform = TransformOf(p, q);
    // The clamp would let NaN through, which is why Apply tests the strength for being finite
    // first.
    State().functions.place(car, &transform, std::clamp(strength, 1.0f, 250.0f));
}

// The move system's simple movement: slot 62 of its interface, checked once per world.
Engine::SimpleMovementFn MoveSystemSlot(Engine::IGameSystem*& system) {
    // The class is cached across worlds, whereas the system itself is asked for anew at each call.
    static std::atomic<Engine::Class*> cache{nullptr};
    Engine::Class* type = LookUpClassOnce(cache, "vehicleIMoveSystem");
    Engine::GameInstance* instance = Engine::CurrentGameInstance();
    if (!type || !instance) return nullptr;
    Engine::Handle<Engine::IGameSystem> found = instance->GetSystem(type);
    // Written even if a later check fails, so the caller must go by the returned function, not by
    // this pointer.
    system = found.Get();
    auto* function = reinterpret_cast<const void*>(SimpleMovementSlot(InterfaceTable(system)));
    // The whole compared length must be readable before memcmp touches it.
    if (!function || !IsReadableMemory(function, Engine::kSimpleMovementBytes)) return nullptr;
    std::optional<std::vector<uint8_t>> expected = Engine::ExpectedBuildBytes(Engine::kSimpleMovementBytesId);
    if (!expected || expected->size() < Engine::kSimpleMovementBytes) return nullptr;
    // The slot number alone proves nothing about what is there: the function is accepted only when
    // its first bytes equal those expected for this build.
    if (std::memcmp(function, expected->data(), Engine::kSimpleMovementBytes) != 0) return nullptr;
    return reinterpret_cast<Engine::SimpleMovementFn>(const_cast<void*>(function));
}

void SimpleMovement(Engine::IScriptable* car, bool on) {
    ModuleState& state = State();
    if (!state.moveSystemResolved) {
        // Set before the lookup, so a failure also holds until WorldChanged clears it. Without the
        // function this method does nothing and the car is still forced and placed.
        state.moveSystemResolved = true;
        state.simpleMovement = MoveSystemSlot(state.moveSystem);
        Log::Info("[vehicleforce] simple movement %s", state.simpleMovement ? "available" : "NOT available");
    }
    if (state.simpleMovement) state.simpleMovement(state.moveSystem, GetEntityIdOf(car), on);
}

bool HasTrafficSlot(Engine::IScriptable* car) {
    bool slot = false;
    Engine::ScriptArgument result = Engine::Arg(slot);
    // A failed script call counts as having no slot.
    return hasTrafficSlot.CallWith(car, &result) && slot;
}

// A new forced car leaves its traffic lane and its own control.
bool TakeOver(Engine::IScriptable* car) {
    const EngineFunctions& f = State().functions;
    // Asked before the release, since the answer describes the car as it was found; PlaceTraffic
    // logs it.
    bool slot = HasTrafficSlot(car);
    if (slot && f.trafficRelease) f.trafficRelease(car);
    f.controlSwitch(car, false);
    return slot;
}

void EnableTransformUpdates(Engine::IScriptable* car) {
    bool on = true;
    enableTransformUpdates.CallWith(car, nullptr, on);
}

uint64_t IdOf(Engine::IScriptable* car) { return GetEntityIdOf(car).hash; }

}  // namespace

// The switches are touched only when the car is new or they differ from the last call; the
// placement is done each time. The entity must be the car's own id, because HandBack finds the
// entry by the id it reads from the car.
bool Apply(const CarHandle& car, Engine::EntityID entity, Engine::Vector4 position, Engine::Quaternion orientation, float strength,
           bool keepBody, bool simple) {
    if (!Available() || !CanForce(car.Get()) || !GoodTarget(position, orientation) || !std::isfinite(strength)) {
        return false;
    }
    uint64_t id = entity.hash;
    // Body off with simple movement on gives 3; a kept body without simple movement gives 0.
    uint8_t wanted = (keepBody ? 0 : kBodyOff) | (simple ? kSimpleOn : 0);
    auto& forced = State().forcedCars;
    auto found = forced.find(id);
    bool isNew = found == forced.end();
    // A new car counts as 0, its body on and no simple movement. A new car with wanted 0 would
    // look unchanged, so isNew is tested as well: it still has to be taken over.
    uint8_t had = isNew ? 0 : found->second;
    if (isNew || had != wanted) {
        if (isNew) TakeOver(car.Get());
        // The exclusive or leaves the bits that differ: going from 3 to 2 gives 1, so the body is
        // switched back on and simple movement is not called again.
        if ((had ^ wanted) & kSimpleOn || (isNew && simple)) SimpleMovement(car.Get(), simple);
        if ((had ^ wanted) & kBodyOff || (isNew && !keepBody)) {
            State().functions.physicsFlag(car.Get(), Engine::kVehiclePhysicsBodyFlag, keepBody);
        }
        EnableTransformUpdates(car.Get());
        // A kept body is woken after the switches; one that is off has nothing to wake.
        if (keepBody) physicsWakeUp.CallWith(car.Get(), nullptr);
        forced[id] = wanted;
        Log::Info("[vehicleforce] %llu observed: body %s, simple movement %s", static_cast<unsigned long long>(id),
                  keepBody ? "kept" : "off", simple ? "on" : "off");
    }
    Place(car.Get(), position, orientation, strength);
    return true;
}

bool PlaceTraffic(const CarHandle& car, Engine::Vector4 position, Engine::Quaternion orientation) {
    if (!Available() || !CanForce(car.Get()) || !GoodTarget(position, orientation)) return false;
    uint64_t id = IdOf(car.Get());
    auto& forced = State().forcedCars;
    // A car forced earlier keeps the switches it has, even if Apply chose others; here it is only
    // placed.
    if (!forced.contains(id)) {
        forced[id] = kBodyOff | kSimpleOn;
        bool slot = TakeOver(car.Get());
        SimpleMovement(car.Get(), true);
        State().functions.physicsFlag(car.Get(), Engine::kVehiclePhysicsBodyFlag, false);
        EnableTransformUpdates(car.Get());
        Log::Info("[vehicleforce] %llu observed (traffic slot %d): simple movement, physics body off",
                  static_cast<unsigned long long>(id), slot ? 1 : 0);
    }
    Place(car.Get(), position, orientation, 1);
    return true;
}

bool PlaceUnforced(const CarHandle& car, Engine::Vector4 position, Engine::Quaternion orientation) {
    if (!Available() || !CanForce(car.Get()) || !GoodTarget(position, orientation)) return false;
    // A forced car is refused, so this path cannot mix with the switches that Apply or
    // PlaceTraffic set.
    if (State().forcedCars.contains(IdOf(car.Get()))) return false;
    Place(car.Get(), position, orientation, 1);
    return true;
}

void HandBack(const CarHandle& car) {
    if (!car) return;
    uint64_t id = IdOf(car.Get());
    auto& forced = State().forcedCars;
    auto found = forced.find(id);
    if (found == forced.end()) return;
    uint8_t flags = found->second;
    // The entry goes before the car is checked, so a car that can no longer be touched is still
    // forgotten. The flags were copied first because erasing ends the iterator's use.
    forced.erase(found);
    if (!Available() || !CanForce(car.Get())) return;
    // Only recorded changes are undone: flags of 2 turn simple movement off and leave the body
    // alone.
    if (flags & kBodyOff) State().functions.physicsFlag(car.Get(), Engine::kVehiclePhysicsBodyFlag, true);
    if (flags & kSimpleOn) SimpleMovement(car.Get(), false);
    // Done for any flags, as TakeOver switches the control off for each newly forced car. The
    // traffic lane it released is not given back.
    State().functions.controlSwitch(car.Get(), true);
    EnableTransformUpdates(car.Get());
    physicsWakeUp.CallWith(car.Get(), nullptr);
    Log::Info("[vehicleforce] %llu handed back to its physics", static_cast<unsigned long long>(id));
}

bool IsForced(Engine::EntityID entity) { return State().forcedCars.contains(entity.hash); }

bool ProbeOnce() { return Available(); }

void WorldChanged() {
    // From another thread the call posts itself and returns at once, so the state is cleared
    // later, when the game thread runs it.
    if (!IsGameThread()) {
        PostToGameThread([] { WorldChanged(); });
        return;
    }
    ModuleState& state = State();
    // The cars are not handed back, only forgotten. The resolved engine functions stay, as they
    // belong to the process and not to the world.
    state.forcedCars.clear();
    state.moveSystemResolved = false;
    state.moveSystem = nullptr;
    state.simpleMovement = nullptr;
}

void Forget(Engine::EntityID entity) {
    if (!IsGameThread()) {
        // The entity is captured by value because the caller may have returned before this runs.
        PostToGameThread([entity] { Forget(entity); });
        return;
    }
    State().forcedCars.erase(entity.hash);
}

// Clears the forced cars and the move system along with the functions, so the next placement
// resolves and logs the probes again.
void ResetForNewProcess() { State() = ModuleState{}; }

}  // namespace VehicleForce
