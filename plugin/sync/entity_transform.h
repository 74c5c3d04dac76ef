#pragma once
// An entity's place in the world as its own script methods give it: "GetWorldPosition" and
// "GetWorldOrientation". Game thread.
#include <optional>

#include "platform/engine/scriptable.h"
#include "platform/engine/value_types.h"

namespace Vantorel {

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

}  // namespace Vantorel
