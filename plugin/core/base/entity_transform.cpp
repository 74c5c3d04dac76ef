/*
 * Asks an entity for its id, position and orientation by calling its script methods by name,
 * converts such values through static script functions, and does arithmetic on angles. The calls
 * share one pattern: a local starts with the default, a ScriptArgument made from it receives the
 * result, and a failed call leaves the local as it was. ScriptWorldPosition and
 * ScriptWorldOrientation report failure as nullopt, which the GetEntity functions replace with the
 * default.
 */
#include "plugin/core/base/entity_transform.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/script_arguments.h"
#include "plugin/core/base/game_runtime.h"

namespace Vantorel {

Engine::EntityID GetEntityIdOf(Engine::IScriptable* entity) {
    Engine::EntityID id{0};
    if (!entity) return id;
    Engine::ScriptArgument result = Engine::Arg(id);
    CallScriptMethodWith(entity, "GetEntityID", &result);
    return id;
}

std::optional<Engine::Vector4> ScriptWorldPosition(Engine::IScriptable* object) {
    Engine::Vector4 position{0, 0, 0, 0};
    Engine::ScriptArgument result = Engine::Arg(position);
    if (!CallScriptMethodWith(object, "GetWorldPosition", &result)) return std::nullopt;
    return position;
}

std::optional<Engine::Quaternion> ScriptWorldOrientation(Engine::IScriptable* object) {
    Engine::Quaternion orientation{0, 0, 0, 1};
    Engine::ScriptArgument result = Engine::Arg(orientation);
    if (!CallScriptMethodWith(object, "GetWorldOrientation", &result)) return std::nullopt;
    return orientation;
}

Engine::Vector4 GetEntityWorldPosition(Engine::IScriptable* entity) {
    constexpr Engine::Vector4 kOrigin{0, 0, 0, 0};
    if (!entity) return kOrigin;
    return ScriptWorldPosition(entity).value_or(kOrigin);
}

Engine::Quaternion GetEntityWorldOrientation(Engine::IScriptable* entity) {
    constexpr Engine::Quaternion kIdentity{0, 0, 0, 1};
    if (!entity) return kIdentity;
    return ScriptWorldOrientation(entity).value_or(kIdentity);
}

Engine::EulerAngles CallToEulerAngles(Engine::Quaternion orientation) {
    Engine::EulerAngles angles{0, 0, 0};
    Engine::ScriptArgument result = Engine::Arg(angles);
    Engine::ScriptArgument argument[] = {Engine::Arg(orientation)};
    CallScriptStatic("Quaternion", "ToEulerAngles", &result, argument);
    return angles;
}

Engine::Vector3 CallVector4To3(Engine::Vector4 point) {
    Engine::Vector3 made{0, 0, 0};
    Engine::ScriptArgument result = Engine::Arg(made);
    Engine::ScriptArgument argument[] = {Engine::Arg(point)};
    CallScriptStatic("Vector4", "Vector4To3", &result, argument);
    return made;
}

float DampAngleToward(float current, float target, float& velocity, float smoothTime, float maxSpeed, float dt) {
    // fmod keeps the sign and bounds the difference below a full turn; the corrections then choose
    // the shorter way. From 350 to 10 the difference -340 becomes 20, so the spring's goal is 370,
    // not 10: results are not wrapped.
    float delta = std::fmod(target - current, 360.0f);
    if (delta > 180) delta -= 360;
    if (delta < -180) delta += 360;
    if (smoothTime <= 0.001f) {
        velocity = 0;
        // The speed grows with the distance: 90 degrees away gives 1080 deg/s, and within 5
        // degrees the floor of 60 holds, both before the maxSpeed cap.
        float step = std::min(std::max(12 * std::fabs(delta), 60.0f), maxSpeed) * dt;
        if (std::fabs(delta) <= step) return target;
        return current + std::copysign(step, delta);
    }
    float omega = 2 / smoothTime;
    float x = omega * dt;
    // Approximates exp(-x). For x of 0 or more it lies between 0 and 1, so a long frame still
    // damps.
    float decay = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
    // The floor of 0 keeps the lower bound of the clamp from exceeding the upper one, which
    // std::clamp does not allow.
    float reach = std::max(maxSpeed * smoothTime, 0.0f);
    float change = std::clamp(-delta, -reach, reach);
    float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * decay;
    float result = (current - change) + (change + temp) * decay;
    float goal = current + delta;
    // Both comparisons agree when the result lies beyond the goal in the direction of travel.
    // Dropping the velocity keeps the next call from carrying the overshoot on.
    if ((delta > 0) == (result - goal > 0) && result != goal) {
        velocity = 0;
        return goal;
    }
    return result;
}

int32_t AngleQuadrant(float degrees) {
    // Shifting by 45 puts the quarter edges on multiples of 90: 44 gives 89 and quarter 0, 45
    // gives 90 and quarter 1, -50 gives -5, then 355 and quarter 3.
    float wrapped = std::fmod(degrees + 45, 360.0f);
    if (wrapped < 0) wrapped += 360;
    // A tiny negative remainder plus 360 can round to exactly 360, which would give 4 without the
    // limit.
    return std::min(static_cast<int32_t>(std::floor(wrapped / 90)), 3);
}

}  // namespace Vantorel
