#pragma once
// The local double: the local player as other players see him.
#include <cstdint>

#include "platform/engine/handle.h"
#include "platform/engine/value_types.h"

namespace Vantorel {

class NetworkGameSystem;

// Natives.
bool DriveDouble(NetworkGameSystem& system, const Engine::Handle<Engine::IScriptable>& entity, Engine::Vector4 position,
                 float yaw, float speed, int32_t style, int32_t action);
void OwnTraversal(NetworkGameSystem& system, const Engine::String& text);
// World detach: the double's entity id is forgotten.
void ForgetDoubleEntity(NetworkGameSystem& system);

}  // namespace Vantorel
