/*
 * Lets scripts mend a car and ask whether a record describes a vehicle. OnVehicleRepair clears
 * tires and detached parts and counts the repair; dents and glass have calls of their own, so a
 * full repair takes all three. Registration sets up the event's class before the handler names it
 * as a parameter, and needs the car class in place.
 */
#include "platform/engine/vehicle_repair.h"

#include "platform/engine/game_world.h"
#include "platform/engine/native_class.h"
#include "platform/engine/native_function.h"
#include "platform/engine/stack_frame.h"
#include "platform/engine/tweak_db.h"
#include "platform/engine/type_system.h"
#include "platform/engine/vehicle_deformation.h"

namespace Engine {
namespace {

Class* repairEventClass = nullptr;

class RepairEvent final : public IScriptable {
public:
    Class* GetNativeType() override { return repairEventClass; }
};

void OnVehicleRepair(IScriptable* context, StackFrame* frame, void*, IType*) {
    Handle<IScriptable> event;
    frame->ReadArgument(&event);
    frame->SkipEndOfArguments();
    // A null event or one of another class changes nothing and isn't counted. The arguments are
    // read before this exit, so the frame is past them either way.
    if (!dynamic_cast<RepairEvent*>(event.Get())) return;
    auto* car = static_cast<VehicleObject*>(context);
    car->brokenTires = 0;
    car->detachedParts.clear();
    ++car->repairs;
}

void DestructionResetGrid(IScriptable* context, StackFrame* frame, void*, IType*) {
    frame->SkipEndOfArguments();
    // The empty braces set every value to 0, and the array has the grid's full size, so no dent is
    // left over.
    const float whole[VehicleDeformation::kGridValues] = {};
    WriteDentGrid(static_cast<VehicleObject*>(context)->deformation, whole);
}

void DestructionResetGlass(IScriptable* context, StackFrame* frame, void*, IType*) {
    frame->SkipEndOfArguments();
    static_cast<VehicleObject*>(context)->brokenGlass.clear();
}

void HasVehicleRecord(IScriptable*, StackFrame* frame, void* result, IType*) {
    TweakDBID record{};
    frame->ReadArgument(&record);
    frame->SkipEndOfArguments();
    Class* type = TweakDB::Get().RecordType(record);
    // An id without a record has a null type and answers false; the null test must come before
    // IsA.
    if (result) *static_cast<bool*>(result) = type && type->IsA(TypeSystem::Get().GetClass("gamedataVehicle_Record"));
}

}  // namespace

void RegisterVehicleRepairTypes(TypeSystem& types) {
    repairEventClass = RegisterNativeClass<RepairEvent>(types, "vehicleRepairEvent", types.GetClass("redEvent"));
    // Both directions are set, so the script's name and the engine's name lead to the same class.
    types.SetScriptToNative("VehicleRepairEvent", "vehicleRepairEvent");
    types.SetNativeToScript("vehicleRepairEvent", "VehicleRepairEvent");

    Class* car = types.GetClass("vehicleBaseObject");
    // Built by hand because it carries the event flag, and the parameter is added before the
    // function joins the class.
    Function* handler = types.CreateFunction(FunctionKind::Member, car, "OnVehicleRepair", "OnVehicleRepair", &OnVehicleRepair,
                                             kFunctionNative | kFunctionEvent);
    handler->AddParam("handle:vehicleRepairEvent", "evt");
    car->AddFunction(handler);
    AddNativeFunction(FunctionKind::Member, car, "DestructionResetGrid", &DestructionResetGrid, {}, "");
    AddNativeFunction(FunctionKind::Member, car, "DestructionResetGlass", &DestructionResetGlass, {}, "");
    // Static on the database class, so the handler has no object to work on and takes the record
    // from its argument.
    AddNativeFunction(FunctionKind::Static, types.GetClass("gamedataTweakDBInterface"), "HasVehicleRecord", &HasVehicleRecord,
                      {"TweakDBID"}, "Bool");
}

}  // namespace Engine
