#pragma once
// Props broken in one player's world break in the others': a detour on the engine's destruction
// update (physics thread) queues every prop that breaks here; the scripts poll the queue and send
// each break once, and break the props the server names within 12 m of where the sender saw them.
// A table of the props seen drops the echoes of both ways. The natives' bodies are in
// vehicle_effects.h; game thread but for the detour.
#include <cstdint>
#include <string>

namespace Vantorel {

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
