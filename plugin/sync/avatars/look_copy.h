#pragma once
// Look copy: remote avatars take the players' looks. The writer turns the local player's
// character-customization state into a look text (look_text.h); the reader submits a text's
// appearance options to the game's entity appearance changer and applies its morph targets.
// Each applied look has a built flag that the game's completion sets on its own thread.
#include <cstdint>
#include <string>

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

// The writer: "" when no option entry was written. Game thread.
std::string LookCapture(Engine::IScriptable* state, bool male);

// The reader: the number of option entries submitted, or -1 (no engine functions, not a look
// text), -4 (no entity, or not attached to the world), -7 (no appearance changer), -2 (no usable
// option entry). Game thread.
struct CopyLook {
    static int32_t Apply(const Engine::Handle<Engine::IScriptable>& entity, const std::string& text);
};

// Look states kept at most; past it, those of entities gone go first, then the oldest.
inline constexpr size_t kMaxLookStates = 512;
size_t LookStateCount();

// The capture logs of a fresh process again.
void ResetLookCaptureLogs();

}  // namespace Vantorel
