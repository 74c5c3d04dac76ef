/*
 * Registers two script functions on the car class: one answers a fixed mass, the other turns an
 * impulse into a change of the car's stored velocity. Both use kCarMass, so mass times a wished
 * speed change is the impulse that gives it.
 */
#include "platform/engine/vehicle_push.h"

#include "platform/engine/game_world.h"
#include "platform/engine/native_function.h"
#include "platform/engine/stack_frame.h"

namespace Engine {
namespace {

void GetTotalMass(IScriptable*, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    if (result) *static_cast<float*>(result) = kCarMass;
}

void AddLinearImpulse(IScriptable* car, StackFrame* frame, void*, IType*) {
    Vector4 impulse{0, 0, 0, 0};
    frame->ReadArgument(&impulse);
    frame->SkipEndOfArguments();
    Vector4& velocity = static_cast<VehicleObject*>(car)->motion.velocity;
    // Pushes add up on the present velocity: an impulse of 3000 along X over 1500 raises
    // velocity.X by 2. W is set to 0 whatever the impulse carries.
    velocity = {velocity.X + impulse.X / kCarMass, velocity.Y + impulse.Y / kCarMass, velocity.Z + impulse.Z / kCarMass, 0};
}

}  // namespace

void RegisterVehiclePushFunctions(TypeSystem& types) {
    Class* car = types.GetClass("vehicleBaseObject");
    AddNativeFunction(FunctionKind::Member, car, "GetTotalMass", &GetTotalMass, {}, "Float");
    AddNativeFunction(FunctionKind::Member, car, "AddLinearImpulse", &AddLinearImpulse, {"Vector4"}, "");
}

}  // namespace Engine
