#pragma once
// Props broken in one player's world break in the others': a detour on the engine's destruction
// update (physics thread) queues every prop that breaks here; the scripts poll the queue and send
// each break once, and break the props the server names within 12 m of where the sender saw them.
// A table of the props seen drops the echoes of both ways. Game thread but for the detour.
#include <cstdint>
#include <string>

#include "platform/engine/value_types.h"

namespace Vantorel {

class NetworkGameSystem;

// Tick step, while logged in and in the world: the detour goes on once, while the option is on.
void UpdateWorldDestructionHook();

// Natives.
void SetWorldDestructionGame(NetworkGameSystem* system);
int32_t ApplyWorldDestruction(const Engine::String& id, const Engine::String& comp, float velocity, float x, float y,
                              float z);
Engine::String PollWorldDestruction();

// Everything queued and seen goes (the world changed).
void ClearWorldDestruction();

// A position for the server: two decimals, "0.00" for no number or one beyond 1e9 in size.
std::string DestructionNumberText(float value);

// How many props the seen table holds.
size_t WorldDestructionSeenEntries();

// Tests: the detour comes off, the counters and tables start over, and the next frame installs
// the detour again.
void ResetWorldDestruction();

}  // namespace Vantorel
