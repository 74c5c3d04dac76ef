// The scripts' methods for cars. The stand-in game's versions keep the engine speed the blackboard
// is given on the car, stand every car on a flat floor at height 0 that a test can take away, and
// move a car that is teleported; steer, wheels, lights and engine are only recorded.
#include <atomic>
#include <cmath>

#include "platform/engine/game_world.h"
#include "platform/engine/world.h"
#include "tools/gamehost/argument_text.h"
#include "tools/gamehost/vehicle_scripts.h"

namespace GameHost {
namespace {

using Engine::Handle;
using Engine::IScriptable;
namespace Text = ArgumentText;

constexpr float kNoFloor = -100000;

std::atomic<bool> floorCut{false};

template <class T>
T& Arg(void* argument) {
    return *static_cast<T*>(argument);
}

Engine::VehicleObject* CarArg(void* argument) {
    return dynamic_cast<Engine::VehicleObject*>(Arg<Handle<IScriptable>>(argument).Get());
}

template <class T>
void Answer(void* result, T value) {
    if (result) *static_cast<T*>(result) = value;
}

}  // namespace

void CutCarFloor(bool cut) { floorCut.store(cut); }

std::vector<GameScripts::Method> VehicleScriptMethods() {
    const std::string car = "handle:entEntity";
    // The executor lets only entities through as the car (as for the engine's own entity getters):
    // no cast is checked again on a call that every followed car makes each frame.
    auto teleport = [](IScriptable*, void* const* args, void*) {
        auto* entity = static_cast<Engine::Entity*>(Arg<Handle<IScriptable>>(args[0]).Get());
        if (!entity) return;
        entity->SetWorldPosition(Arg<Engine::Vector4>(args[1]));
        entity->SetWorldOrientation(Arg<Engine::Quaternion>(args[2]));
    };
    auto setup = [](IScriptable*, void* const*, void* result) { Answer(result, Engine::Vector4{6, 7000, 0.36f, 52}); };
    auto floor = [](IScriptable*, void* const*, void* result) { Answer(result, floorCut.load() ? kNoFloor : 0.0f); };
    auto board = [](IScriptable*, void* const* args, void* result) {
        auto* c = CarArg(args[0]);
        Answer(result, c ? c->rpm : -1.0f);
        if (c) c->rpm = Arg<float>(args[2]);
    };
    auto bodySpeed = [](IScriptable*, void* const* args, void* result) {
        auto* c = CarArg(args[0]);
        Engine::Vector4 v = c ? c->linearVelocity : Engine::Vector4{};
        Answer(result, c ? std::sqrt(v.X * v.X + v.Y * v.Y + v.Z * v.Z) : -1.0f);
    };
    auto probe = [](IScriptable*, void* const* args, void* result) { Answer(result, CarArg(args[0]) ? 0 : -1); };
    auto find = [](IScriptable*, void* const* args, void* result) {
        Answer(result, Handle<IScriptable>(Engine::FindWorldEntity(Arg<Engine::EntityID>(args[0]))));
    };
    return {
        {"TeleportVehicle", {car, "Vector4", "Quaternion"}, {&Text::Entity, &Text::Vector4, &Text::Quaternion}, "", teleport},
        {"VehicleSetup", {car}, {&Text::Entity}, "Vector4", setup},
        {"VehicleFloor", {car, "Vector4"}, {&Text::Entity, &Text::Vector4}, "Float", floor},
        {"ApplyVehicleSteer", {car, "Float"}, {&Text::Entity, &Text::Float}, "", {}},
        {"ApplyVehicleWheels", {car, "Float"}, {&Text::Entity, &Text::Float}, "", {}},
        {"ApplyVehicleBoard", {car, "Float", "Float", "Int32", "Float"},
         {&Text::Entity, &Text::Float, &Text::Float, &Text::Int, &Text::Float}, "Float", board},
        {"ApplyVehicleLights", {car, "Bool", "Bool"}, {&Text::Entity, &Text::Bool, &Text::Bool}, "", {}},
        {"ApplyVehicleEngine", {car, "Bool"}, {&Text::Entity, &Text::Bool}, "", {}},
        {"PushPropsAhead", {car, "Vector4", "Float"}, {&Text::Entity, &Text::Vector4, &Text::Float}, "", {}},
        {"VehicleBodySpeed", {car}, {&Text::Entity}, "Float", bodySpeed},
        {"VehicleProbe", {car}, {&Text::Entity}, "Int32", probe},
        {"FindWorldEntity", {"entEntityID"}, {&Text::EntityId}, "handle:entEntity", find},
    };
}

}  // namespace GameHost
