/*
 * Answers script queries about a car from the state its VehicleObject holds. Registration binds
 * each query to the class "vehicleBaseObject", which must exist by then. A call goes through one
 * shared template that finishes the argument list, runs the query and stores its answer.
 */
#include "platform/engine/vehicle_state.h"

#include <cmath>
#include <utility>

#include "platform/engine/game_world.h"
#include "platform/engine/native_function.h"
#include "platform/engine/stack_frame.h"

namespace Engine {
namespace {

constexpr float kCentred = 1e-3f;  // of the steering input's range -1..1

// The kind is told by the address of the class table; a car without wheel physics is no bike.
bool IsBike(const VehicleObject& car) {
    return car.wheelPhysics && car.wheelPhysics->ClassTable() == WheelPhysicsClassTable(WheelPhysics::Kind::Bike);
}

bool AreFrontWheelsCentered(const VehicleObject& car) { return std::abs(car.steeringInput) < kCentred; }

// The first match wins: a car whose body is off gives 0 even if it holds a traffic slot.
int32_t GetPhysicsState(const VehicleObject& car) {
    if (!car.motion.bodyOn) return 0;
    if (car.motion.trafficSlot) return 1;
    if (car.motion.simpleMovement) return 2;
    return 3;
}

// Speed is compared with exact zero, so even the slightest drift counts as not parked.
bool IsParked(const VehicleObject& car) {
    const Vector4& v = car.motion.velocity;
    return !car.motion.driven && !car.motion.trafficSlot && v.X == 0 && v.Y == 0 && v.Z == 0;
}

// A query of the car with no arguments.
template <auto Query>
void CarQuery(IScriptable* context, StackFrame* frame, void* result, IType*) {
    using Answer = decltype(Query(std::declval<const VehicleObject&>()));
    // The frame must move past the end of the arguments even when the caller wants no result.
    frame->SkipEndOfArguments();
    if (result) *static_cast<Answer*>(result) = Query(*static_cast<VehicleObject*>(context));
}

}  // namespace

void RegisterVehicleStateFunctions(TypeSystem& types) {
    Class* car = types.GetClass("vehicleBaseObject");
    AddNativeFunction(FunctionKind::Member, car, "IsBike", &CarQuery<&IsBike>, {}, "Bool");
    AddNativeFunction(FunctionKind::Member, car, "AreFrontWheelsCentered", &CarQuery<&AreFrontWheelsCentered>, {}, "Bool");
    AddNativeFunction(FunctionKind::Member, car, "GetPhysicsState", &CarQuery<&GetPhysicsState>, {}, "Int32");
    AddNativeFunction(FunctionKind::Member, car, "IsParked", &CarQuery<&IsParked>, {}, "Bool");
}

}  // namespace Engine
