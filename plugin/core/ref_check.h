#pragma once
// The reference check: a detour on the engine's weak-reference release that reports broken
// counters.
namespace Vantorel {

// Attaches the reference check's detour (at load, when the option refcheck is on).
void InstallRefCheck();

}  // namespace Vantorel
