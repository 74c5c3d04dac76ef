/*
 * Gives scripts native methods that record damage on a car: part names and tire bits go straight
 * into fields of the VehicleObject, while dent values pass through SetDentGridValue into its
 * deformation object. Each handler reads its arguments in the declared order and closes the list
 * with SkipEndOfArguments before it judges any value, so a rejected call has still consumed its
 * arguments. RegisterVehicleDamageTypes binds the handlers to classes that must already be
 * registered.
 */
#include "platform/engine/vehicle_damage.h"

#include <algorithm>

#include "platform/engine/array_type.h"
#include "platform/engine/game_world.h"
#include "platform/engine/native_function.h"
#include "platform/engine/stack_frame.h"
#include "platform/engine/type_system.h"

namespace Engine {
namespace {

void DetachPart(IScriptable* context, StackFrame* frame, void*, IType*) {
    CName part;
    frame->ReadArgument(&part);
    frame->SkipEndOfArguments();
    std::vector<CName>& parts = static_cast<VehicleObject*>(context)->detachedParts;
    if (part.IsNone() || std::find(parts.begin(), parts.end(), part) != parts.end()) return;
    parts.push_back(part);
}

// Writes one layer's share of the flat grid: layer 1, value 3 lands at 1 * 15 + 3 = 18. An array
// shorter than 15 leaves the rest of the layer as it was.
void SetLayer(VehicleObject& car, uint32_t layer, const ArrayType& type, const void* values, bool accumulate) {
    if (layer > 1 || !car.deformation) return;
    uint32_t count = std::min<uint32_t>(ArrayType::Length(values), kGridLayerValues);
    for (uint32_t i = 0; i < count; ++i) {
        float value = std::clamp(*static_cast<const float*>(type.At(values, i)), 0.0f, 1.0f);
        float& held = car.deformation->grid[layer * kGridLayerValues + i];
        // The value is clamped before it is compared: with 0.6 held, an incoming 0.4 leaves 0.6
        // when accumulating and writes 0.4 when not.
        SetDentGridValue(car.deformation, layer * kGridLayerValues + i, accumulate ? std::max(held, value) : value);
    }
}

void SetDestructionGridPointValues(IScriptable* context, StackFrame* frame, void*, IType*) {
    auto* type = static_cast<ArrayType*>(TypeSystem::Get().ResolveTypeName("array:Float"));
    uint32_t layer = 0;
    ArrayValue values;
    // The array type builds and frees the raw ArrayValue, so Construct must precede the read and
    // Destruct must follow the last use.
    type->Construct(&values);
    bool accumulate = false;
    frame->ReadArgument(&layer);
    frame->ReadArgument(&values);
    frame->ReadArgument(&accumulate);
    frame->SkipEndOfArguments();
    SetLayer(*static_cast<VehicleObject*>(context), layer, *type, &values, accumulate);
    type->Destruct(&values);
}

void ToggleBrokenTire(IScriptable* context, StackFrame* frame, void*, IType*) {
    uint32_t index = 0;
    bool broken = false;
    frame->ReadArgument(&index);
    frame->ReadArgument(&broken);
    frame->SkipEndOfArguments();
    // Checked before the shift, which is undefined for an index of 32 or more.
    if (index >= kTires) return;
    uint32_t& tires = static_cast<VehicleObject*>(context)->brokenTires;
    // Tire 2 has mask 4: tires 0b0001 become 0b0101 when it breaks and 0b0001 again when it is
    // mended.
    tires = broken ? tires | (1u << index) : tires & ~(1u << index);
}

void IsTireBroken(IScriptable* context, StackFrame* frame, void* result, IType*) {
    uint32_t index = 0;
    frame->ReadArgument(&index);
    frame->SkipEndOfArguments();
    // An index beyond the last tire answers false, and the short circuit keeps it out of the
    // shift.
    bool broken = index < kTires && (static_cast<VehicleObject*>(context)->brokenTires & (1u << index)) != 0;
    if (result) *static_cast<bool*>(result) = broken;
}

}  // namespace

void RegisterVehicleDamageTypes(TypeSystem& types) {
    Class* car = types.GetClass("vehicleBaseObject");
    AddNativeFunction(FunctionKind::Member, car, "DetachPart", &DetachPart, {"CName"}, "");
    AddNativeFunction(FunctionKind::Member, car, "SetDestructionGridPointValues", &SetDestructionGridPointValues,
                      {"Uint32", "array:Float", "Bool"}, "");
    Class* wheeled = types.GetClass("vehicleWheeledBaseObject");
    types.SetScriptToNative("WheeledObject", "vehicleWheeledBaseObject");
    types.SetNativeToScript("vehicleWheeledBaseObject", "WheeledObject");
    AddNativeFunction(FunctionKind::Member, wheeled, "ToggleBrokenTire", &ToggleBrokenTire, {"Uint32", "Bool"}, "");
    AddNativeFunction(FunctionKind::Member, wheeled, "IsTireBroken", &IsTireBroken, {"Uint32"}, "Bool");
}

}  // namespace Engine
