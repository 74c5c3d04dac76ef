#pragma once
// Look copy: remote avatars take the players' looks.
#include <cstdint>

#include "platform/engine/handle.h"
#include "platform/engine/value_types.h"

namespace Vantorel {

// Attaches the look probe's detour (at load, when the option look_test is on); true when attached.
bool AttachLookProbeHook();

// Natives.
Engine::String CaptureLook(const Engine::Handle<Engine::IScriptable>& state, bool male);
int32_t ApplyLook(const Engine::Handle<Engine::IScriptable>& entity, const Engine::String& body);
bool IsLookBuilt(Engine::EntityID entity);

// World detach: every copied look is forgotten.
void ForgetLooks();

}  // namespace Vantorel
