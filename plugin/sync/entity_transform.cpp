/*
 * Calls script methods with a local variable wrapped as the result argument, so the answer lands
 * in the variable that is then returned. The two optional forms keep a failed call apart from a
 * real value, and the GetEntity forms build on them, turning a null entity or a failed call into a
 * default.
 */
#include "plugin/sync/entity_transform.h"

#include "platform/engine/script_arguments.h"
#include "plugin/core/base/game_runtime.h"

namespace Vantorel {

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

// An entity standing exactly at the origin looks the same as a failure here; ScriptWorldPosition
// tells the two apart.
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
    // The result argument stands for angles, which therefore has to outlive the call.
    Engine::ScriptArgument result = Engine::Arg(angles);
    Engine::ScriptArgument argument[] = {Engine::Arg(orientation)};
    CallScriptStatic("Quaternion", "ToEulerAngles", &result, argument);
    return angles;
}

}  // namespace Vantorel
