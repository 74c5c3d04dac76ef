#include "plugin/sync/entity_transform.h"

#include "platform/engine/script_arguments.h"
#include "plugin/core/game_runtime.h"

namespace Vantorel {

Engine::Vector4 GetEntityWorldPosition(Engine::IScriptable* entity) {
    Engine::Vector4 position{0, 0, 0, 0};
    if (!entity) return position;
    Engine::ScriptArgument result = Engine::Arg(position);
    CallScriptMethod(entity, "GetWorldPosition", &result, {});
    return position;
}

Engine::Quaternion GetEntityWorldOrientation(Engine::IScriptable* entity) {
    Engine::Quaternion orientation{0, 0, 0, 1};
    if (!entity) return orientation;
    Engine::ScriptArgument result = Engine::Arg(orientation);
    CallScriptMethod(entity, "GetWorldOrientation", &result, {});
    return orientation;
}

Engine::EulerAngles CallToEulerAngles(Engine::Quaternion orientation) {
    Engine::EulerAngles angles{0, 0, 0};
    Engine::ScriptArgument result = Engine::Arg(angles);
    Engine::ScriptArgument argument[] = {Engine::Arg(orientation)};
    CallScriptStatic("Quaternion", "ToEulerAngles", &result, argument);
    return angles;
}

}  // namespace Vantorel
