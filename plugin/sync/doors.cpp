#include "plugin/sync/doors.h"

namespace Doors {

// The door sync work fills these; until then no door is attached or synchronised.
bool Enabled() { return false; }

Engine::String Attach(const Engine::Handle<Engine::IScriptable>&) { return {}; }

Engine::String Key(Engine::EntityID) { return {}; }

void Detach(const Engine::String&) {}

int32_t Local(const Engine::String&, bool, bool) { return 0; }

Engine::String Take() { return {}; }

int32_t Desired(const Engine::String&) { return 0; }

bool Backlog() { return false; }

int32_t Remote(const Engine::String&, int32_t, bool) { return 0; }

void Clear() {}

}  // namespace Doors
