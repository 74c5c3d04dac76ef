/*
 * Keeps two tables by car id, the chosen perspective and the cars without a camera manager, and
 * lets scripts and host read and change them. A request event ends in the perspective table by one
 * of two handlers: the player's looks up the car he sits in and honours his blocking effects, the
 * car's writes to its own entry. Reads go through ActivePerspective, which supplies the default.
 */
#include "platform/engine/vehicle_cameras.h"

#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <utility>

#include "platform/engine/enum_type.h"
#include "platform/engine/game_system_kit.h"
#include "platform/engine/game_world.h"
#include "platform/engine/native_class.h"
#include "platform/engine/native_function.h"
#include "platform/engine/script_world_api.h"
#include "platform/engine/stack_frame.h"
#include "platform/engine/status_effects.h"
#include "platform/engine/vehicle_seats.h"
#include "platform/engine/world.h"

// Properties sit at fixed places of these classes, which have virtual functions.
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace Engine {
namespace {

// Filled in by RegisterVehicleCameraTypes; the objects below report these as their native type, so
// registration comes before the first of them is made.
Class* managerClass = nullptr;
Class* requestClass = nullptr;

// A thin view of a car, made anew for each GetCameraManager call. It stores no perspective, so two
// managers of the same car agree, and its weak handle does not keep the car alive.
class CameraManager final : public IScriptable {
public:
    Class* GetNativeType() override { return managerClass; }
    WeakHandle<Entity> vehicle;
};

class CameraRequest final : public IScriptable {
public:
    Class* GetNativeType() override { return requestClass; }
    int32_t cameraPerspective = 0;
};

std::map<uint64_t, CameraPerspective> perspectives;  // by car id; FPP when absent
// Holds the exceptions, so a car nobody has touched has its manager.
std::set<uint64_t> withoutManager;                    // car ids

// One matching tag is enough to block.
bool Blocked(EntityID player) {
    for (const char* tag : {"VehicleFPP", "VehicleCombatNoInterruptions"}) {
        if (HasStatusEffectWithTag(player, CName(tag))) return true;
    }
    return false;
}

void GetCameraManager(IScriptable* context, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    auto* car = static_cast<VehicleObject*>(context);
    // Without a manager to give, the result slot is left as the caller prepared it.
    if (!result || withoutManager.contains(car->entityId.hash)) return;
    Handle<CameraManager> manager = MakeHandle<CameraManager>();
    manager->vehicle = WeakHandle<Entity>(Handle<Entity>(car));
    *static_cast<Handle<IScriptable>*>(result) = manager;
}

void GetActivePerspective(IScriptable* context, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    // When the car is gone, Lock gives an empty handle, the cast gives null and the answer falls
    // back to FPP.
    Handle<Entity> car = static_cast<CameraManager*>(context)->vehicle.Lock();
    auto* vehicle = dynamic_cast<VehicleObject*>(car.Get());
    if (result) *static_cast<int32_t*>(result) = static_cast<int32_t>(vehicle ? ActivePerspective(*vehicle) : CameraPerspective::FPP);
}

// The player's request, raised on him like any queued event.
void OnRequestCameraPerspective(IScriptable* context, StackFrame* frame, void*, IType*) {
    Handle<IScriptable> event;
    frame->ReadArgument(&event);
    frame->SkipEndOfArguments();
    auto* player = static_cast<Entity*>(context);
    // The class check has to come before the static_cast below, since the handle was read as a
    // plain IScriptable.
    if (!event || !event->GetType()->IsA(requestClass) || Blocked(player->entityId)) return;
    std::optional<SeatTaken> seat = SeatOf(*player);
    int32_t wanted = static_cast<CameraRequest*>(event.Get())->cameraPerspective;
    // The number comes from a script and is checked before it becomes an enum: 0 to 3 pass, while
    // -1 or 4 drops the request and the earlier perspective stays. A player without a seat has no
    // car to change.
    if (!seat || wanted < 0 || wanted > static_cast<int32_t>(CameraPerspective::TPPFar)) return;
    perspectives[seat->vehicle.hash] = static_cast<CameraPerspective>(wanted);
}

// The same request queued on a car: its camera takes it whoever sits in it, as the player's
// blocking effects hold only for his own requests.
void OnCarCameraPerspective(IScriptable* context, StackFrame* frame, void*, IType*) {
    Handle<IScriptable> event;
    frame->ReadArgument(&event);
    frame->SkipEndOfArguments();
    if (!event || !event->GetType()->IsA(requestClass)) return;
    int32_t wanted = static_cast<CameraRequest*>(event.Get())->cameraPerspective;
    if (wanted < 0 || wanted > static_cast<int32_t>(CameraPerspective::TPPFar)) return;
    // The context is the car itself, so its own id is the key and no seat is looked up.
    perspectives[static_cast<Entity*>(context)->entityId.hash] = static_cast<CameraPerspective>(wanted);
}

// Puts a function of the same name on either class, with the body that fits the owner. The
// parameter names the event's handle type, and AddParam refuses unknown types, so the event class
// must be registered first.
void AddRequestHandler(Class* owner, NativeHandler body) {
    Function* onRequest = TypeSystem::Get().CreateFunction(FunctionKind::Member, owner, "OnRequestCameraPerspective",
                                                           "OnRequestCameraPerspective", body, kFunctionNative | kFunctionEvent);
    onRequest->AddParam("handle:vehicleRequestCameraPerspectiveEvent", "evt");
    owner->AddFunction(onRequest);
}

}  // namespace

// Repeating a call with the same value changes nothing, as both set operations tolerate it.
void SetCarCameraManager(const VehicleObject& car, bool has) {
    if (has) withoutManager.erase(car.entityId.hash);
    else withoutManager.insert(car.entityId.hash);
}

void SetActivePerspective(const VehicleObject& car, CameraPerspective perspective) { perspectives[car.entityId.hash] = perspective; }

CameraPerspective ActivePerspective(const VehicleObject& car) {
    // Uses find because operator[] would add an entry for each car merely asked about.
    auto found = perspectives.find(car.entityId.hash);
    return found == perspectives.end() ? CameraPerspective::FPP : found->second;
}

void RegisterVehicleCameraTypes(TypeSystem& types) {
    // The enum and the manager class go in ahead of the functions whose return types name them.
    types.RegisterType(NewTypeObject<EnumType>("vehicleCameraPerspective", uint8_t{4}), types.NextAsyncTypeId());
    managerClass = RegisterNativeClass<CameraManager>(types, "vehicleCameraManager", types.GetClass("IScriptable"));
    types.SetScriptToNative("VehicleCameraManager", "vehicleCameraManager");
    types.SetNativeToScript("vehicleCameraManager", "VehicleCameraManager");
    AddNativeFunction(FunctionKind::Member, managerClass, "GetActivePerspective", &GetActivePerspective, {}, "vehicleCameraPerspective");
    AddNativeFunction(FunctionKind::Member, types.GetClass("vehicleBaseObject"), "GetCameraManager", &GetCameraManager, {},
                      "handle:vehicleCameraManager");
    requestClass = RegisterNativeClass<CameraRequest>(types, "vehicleRequestCameraPerspectiveEvent", types.GetClass("redEvent"));
    requestClass->AddProperty("vehicleCameraPerspective", "cameraPerspective", offsetof(CameraRequest, cameraPerspective));
    AddRequestHandler(types.GetClass("PlayerPuppet"), &OnRequestCameraPerspective);
    AddRequestHandler(types.GetClass("vehicleBaseObject"), &OnCarCameraPerspective);
}

void CreateVehicleCameraSystems(GameInstance&) {
    // Both tables are globals that outlive a game instance; uncleared, a car with a reused id
    // would inherit the old state.
    perspectives.clear();
    withoutManager.clear();
}

}  // namespace Engine
