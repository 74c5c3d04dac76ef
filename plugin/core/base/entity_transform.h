#pragma once
// An entity's id and place in the world as its own script methods give them: "GetEntityID",
// "GetWorldPosition" and "GetWorldOrientation". Game thread.
#include <cstdint>
#include <optional>

#include "platform/engine/scriptable.h"
#include "platform/engine/value_types.h"

namespace Vantorel {

// "GetEntityID"; 0 when there is no entity or the call fails.
Engine::EntityID GetEntityIdOf(Engine::IScriptable* entity);

// None when the call cannot be made.
std::optional<Engine::Vector4> ScriptWorldPosition(Engine::IScriptable* object);
std::optional<Engine::Quaternion> ScriptWorldOrientation(Engine::IScriptable* object);

// All zero when there is no entity or the call fails.
Engine::Vector4 GetEntityWorldPosition(Engine::IScriptable* entity);

// The identity (0, 0, 0, 1) when there is no entity or the call fails.
Engine::Quaternion GetEntityWorldOrientation(Engine::IScriptable* entity);

// The orientation as angles through the static "ToEulerAngles" of "Quaternion"; all zero when
// the call fails. Yaw, the third angle, is the one used everywhere.
Engine::EulerAngles CallToEulerAngles(Engine::Quaternion orientation);

// The point without its fourth part through the static "Vector4To3" of "Vector4"; all zero when
// the call fails.
Engine::Vector3 CallVector4To3(Engine::Vector4 point);

// Moves an angle (degrees) toward a target the shorter way round: with a smooth time of 1 ms or
// less by a step of max(12 |difference|, 60) deg/s at most maxSpeed, else by a critically damped
// spring over smoothTime that keeps its velocity between calls; never past the target.
float DampAngleToward(float current, float target, float& velocity, float smoothTime, float maxSpeed, float dt);

// The quarter of the circle the angle lies in, centred on 0, 90, 180 and 270 degrees: 0 to 3.
int32_t AngleQuadrant(float degrees);

}  // namespace Vantorel
