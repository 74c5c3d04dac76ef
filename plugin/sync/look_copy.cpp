#include "plugin/sync/look_copy.h"

namespace Vantorel {

// The look copy work fills these; until then nothing is attached, captured or applied.
bool AttachLookProbeHook() { return false; }

Engine::String CaptureLook(const Engine::Handle<Engine::IScriptable>&, bool) { return {}; }

int32_t ApplyLook(const Engine::Handle<Engine::IScriptable>&, const Engine::String&) { return 0; }

bool IsLookBuilt(Engine::EntityID) { return false; }

void ForgetLooks() {}

}  // namespace Vantorel
