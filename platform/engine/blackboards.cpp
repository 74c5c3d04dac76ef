/*
 * Keeps named values on boards, one per pair of entity and definition, and gives scripts and the
 * host the same boards. The current game instance's system owns them in a map; the script handlers
 * take their arguments off the frame and then go through the same methods that host code calls. A
 * script lookup by entity and definition creates no board, while the host's lookup and the vehicle
 * and puppet handlers make one when it is missing. One float name on a vehicle's board follows the
 * live vehicle rather than the stored value.
 */
#include "platform/engine/blackboards.h"

#include "platform/engine/entity.h"
#include "platform/engine/game_system_kit.h"
#include "platform/engine/game_world.h"

namespace Engine {
namespace {

constexpr CName kRpm("RPMValue");
constexpr CName kVehicleBoard("VehicleDefinition");

class BlackboardSystem final : public IGameSystem {
public:
    // Keyed by the hashes of entity and definition. The map holds strong handles, so a board stays
    // alive with the system even when no script keeps it.
    Class* GetNativeType() override;

    // (entity, definition) -> blackboard
    std::map<std::pair<uint64_t, uint64_t>, Handle<Blackboard>> boards;
};

// Shared by the whole process and set by RegisterBlackboardTypes; GetNativeType gives null before
// that.
Class* blackboardClass = nullptr;

// A miss leaves the map unchanged, so asking for a board does not bring one into being.
Handle<Blackboard> Find(BlackboardSystem& system, EntityID entity, CName definition) {
    auto found = system.boards.find({entity.hash, definition.hash});
    return found == system.boards.end() ? Handle<Blackboard>() : found->second;
}

Handle<Blackboard> FindOrMake(BlackboardSystem& system, EntityID entity, CName definition) {
    // The subscript inserts an empty handle for a new pair, and the reference points into the map,
    // so the assignment below stores the board for later calls.
    Handle<Blackboard>& board = system.boards[{entity.hash, definition.hash}];
    if (!board) board = MakeHandle<Blackboard>();
    return board;
}

// The cast is unchecked; it holds because the handlers that use it are registered on the
// blackboard class alone.
Blackboard& Self(IScriptable* context) { return *static_cast<Blackboard*>(context); }

// Arguments come off the frame in the order of the signature, so a handler must call this before
// it reads the value that follows the name.
CName NameArgument(StackFrame* frame) {
    CName name;
    frame->ReadArgument(&name);
    return name;
}

void GetInt(IScriptable* context, StackFrame* frame, void* result, IType*) {
    CName name = NameArgument(frame);
    // The arguments are consumed before the result is tested, so the frame is past the call even
    // when nobody takes the value.
    frame->SkipEndOfArguments();
    if (result) *static_cast<int32_t*>(result) = Self(context).GetInt(name);
}

void GetFloat(IScriptable* context, StackFrame* frame, void* result, IType*) {
    CName name = NameArgument(frame);
    frame->SkipEndOfArguments();
    if (result) *static_cast<float*>(result) = Self(context).GetFloat(name);
}

void SetInt(IScriptable* context, StackFrame* frame, void*, IType*) {
    CName name = NameArgument(frame);
    int32_t value = 0;
    frame->ReadArgument(&value);
    frame->SkipEndOfArguments();
    Self(context).SetInt(name, value);
}

void SetFloat(IScriptable* context, StackFrame* frame, void*, IType*) {
    CName name = NameArgument(frame);
    float value = 0;
    frame->ReadArgument(&value);
    frame->SkipEndOfArguments();
    Self(context).SetFloat(name, value);
}

void GetLocalInstanced(IScriptable* context, StackFrame* frame, void* result, IType*) {
    EntityID entity{0};
    frame->ReadArgument(&entity);
    CName definition = NameArgument(frame);
    frame->SkipEndOfArguments();
    auto& system = *static_cast<BlackboardSystem*>(context);
    if (result) *static_cast<Handle<IScriptable>*>(result) = Handle<IScriptable>(Find(system, entity, definition));
}

void GetVehicleBlackboard(IScriptable* context, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    auto* vehicle = dynamic_cast<VehicleObject*>(context);
    // The board is looked up, and made if need be, only when the result is wanted; for a context
    // that is no VehicleObject the result keeps what the caller put there.
    if (result && vehicle) *static_cast<Handle<IScriptable>*>(result) = Handle<IScriptable>(VehicleBlackboard(*vehicle));
}

void GetPuppetStateBlackboard(IScriptable* context, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    // Runs before the result is tested, so a call whose value is dropped still makes the board.
    Handle<Blackboard> board = LocalBlackboard(static_cast<Entity*>(context)->entityId, kPuppetState);
    if (result) *static_cast<Handle<IScriptable>*>(result) = Handle<IScriptable>(board);
}

// The vehicle a vehicle's blackboard shows, while it lives.
VehicleObject* VehicleOf(const Blackboard& board) { return static_cast<VehicleObject*>(board.vehicle.Lock().Get()); }

}  // namespace

Class* Blackboard::GetNativeType() { return blackboardClass; }
Class* BlackboardSystem::GetNativeType() { return SystemClass<BlackboardSystem>(); }

// Each kind of value has its own map: after SetInt of 5 under a name, GetFloat of that name still
// gives 0.
int32_t Blackboard::GetInt(CName name) const {
    auto found = ints_.find(name.hash);
    return found == ints_.end() ? 0 : found->second;
}

float Blackboard::GetFloat(CName name) const {
    // While the vehicle lives its own field wins over the stored number: if a script sets 3000 and
    // the vehicle later changes rpm to 3500, this gives 3500. Once the vehicle is gone, the stored
    // 3000 is given.
    if (VehicleObject* car = name == kRpm ? VehicleOf(*this) : nullptr) return car->rpm;
    auto found = floats_.find(name.hash);
    return found == floats_.end() ? 0.0f : found->second;
}

void Blackboard::SetInt(CName name, int32_t value) { ints_[name.hash] = value; }

void Blackboard::SetFloat(CName name, float value) {
    // Writes through to the vehicle and also stores the number, which is what GetFloat falls back
    // to when the weak handle no longer locks.
    if (VehicleObject* car = name == kRpm ? VehicleOf(*this) : nullptr) car->rpm = value;
    floats_[name.hash] = value;
}

Variant Blackboard::GetVariant(CName name) const {
    auto found = variants_.find(name.hash);
    return found == variants_.end() ? Variant() : found->second;
}

void Blackboard::SetVariant(CName name, const Variant& value) { variants_[name.hash] = value; }

String Blackboard::GetString(CName name) const {
    auto found = strings_.find(name.hash);
    return found == strings_.end() ? String() : found->second;
}

void Blackboard::SetString(CName name, const String& value) { strings_[name.hash] = value; }

Handle<Blackboard> LocalBlackboard(EntityID entity, CName definition) {
    auto* system = CurrentSystem<BlackboardSystem>();
    return system ? FindOrMake(*system, entity, definition) : Handle<Blackboard>();
}

Handle<Blackboard> VehicleBlackboard(VehicleObject& vehicle) {
    Handle<Blackboard> board = LocalBlackboard(vehicle.entityId, kVehicleBoard);
    // Linked anew at each call, so a board first made through LocalBlackboard gets its vehicle
    // here too. The handle is weak because the system's map would otherwise keep the vehicle
    // alive.
    if (board) board->vehicle = WeakHandle<Entity>(Handle<Entity>(&vehicle));
    return board;
}

void RegisterBlackboardTypes(TypeSystem& types) {
    // The class comes first, since the calls below attach functions to it.
    blackboardClass = RegisterNativeClass<Blackboard>(types, "gameIBlackboard", types.GetClass("IScriptable"));
    types.SetScriptToNative("IBlackboard", "gameIBlackboard");
    types.SetNativeToScript("gameIBlackboard", "IBlackboard");
    AddNativeFunction(FunctionKind::Member, blackboardClass, "GetInt", &GetInt, {"CName"}, "Int32");
    AddNativeFunction(FunctionKind::Member, blackboardClass, "GetFloat", &GetFloat, {"CName"}, "Float");
    AddNativeFunction(FunctionKind::Member, blackboardClass, "SetInt", &SetInt, {"CName", "Int32"}, "");
    AddNativeFunction(FunctionKind::Member, blackboardClass, "SetFloat", &SetFloat, {"CName", "Float"}, "");
    Class* system = RegisterGameSystem<BlackboardSystem>(types, "gameBlackboardSystem", "BlackboardSystem",
                                                         "GetBlackboardSystem", "handle:gameBlackboardSystem");
    AddNativeFunction(FunctionKind::Member, system, "GetLocalInstanced", &GetLocalInstanced, {"entEntityID", "CName"},
                      "handle:gameIBlackboard");
    // The vehicle and puppet classes are looked up by name here, so they must be registered before
    // this runs.
    AddNativeFunction(FunctionKind::Member, types.GetClass("vehicleBaseObject"), "GetBlackboard", &GetVehicleBlackboard, {},
                      "handle:gameIBlackboard");
    AddNativeFunction(FunctionKind::Member, types.GetClass("ScriptedPuppet"), "GetPuppetStateBlackboard", &GetPuppetStateBlackboard,
                      {}, "handle:gameIBlackboard");
}

void CreateBlackboardSystem(GameInstance& instance) { AddGameSystem<BlackboardSystem>(instance); }

}  // namespace Engine
