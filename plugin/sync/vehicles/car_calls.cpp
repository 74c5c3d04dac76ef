/*
 * Passes car operations on to script methods of the network game system. TeleportCar asks for no
 * result, while the two reading functions share AnswerOf, which supplies the value that stands
 * when a call fails.
 */
#include "plugin/sync/vehicles/car_calls.h"

#include "plugin/core/base/script_method.h"

namespace Vantorel {
namespace {

constinit ScriptMethod teleportVehicle("TeleportVehicle");
constinit ScriptMethod vehicleBodySpeed("VehicleBodySpeed");
constinit ScriptMethod vehicleProbe("VehicleProbe");

// The result argument refers to answer, so a call that succeeds overwrites it and one that fails
// leaves unknown.
template <class T>
T AnswerOf(ScriptMethod& method, NetworkGameSystem& system, const Engine::Handle<Engine::IScriptable>& car, T unknown) {
    T answer = unknown;
    Engine::ScriptArgument result = Engine::Arg(answer);
    Engine::Handle<Engine::IScriptable> vehicle = car;
    method.CallWith(&system, &result, vehicle);
    return answer;
}

}  // namespace

void TeleportCar(NetworkGameSystem& system, const Engine::Handle<Engine::IScriptable>& car, Engine::Vector4 position,
                 Engine::Quaternion orientation) {
    Engine::Handle<Engine::IScriptable> vehicle = car;
    // The fourth part becomes 1 whatever came in: {3, 4, 5, 0} is sent as {3, 4, 5, 1}.
    Engine::Vector4 point{position.X, position.Y, position.Z, 1};
    teleportVehicle.CallWith(&system, nullptr, vehicle, point, orientation);
}

float CarBodySpeed(NetworkGameSystem& system, const Engine::Handle<Engine::IScriptable>& car) {
    return AnswerOf(vehicleBodySpeed, system, car, -1.0f);
}

int32_t CarProbeBits(NetworkGameSystem& system, const Engine::Handle<Engine::IScriptable>& car) {
    return AnswerOf(vehicleProbe, system, car, int32_t{-1});
}

}  // namespace Vantorel
