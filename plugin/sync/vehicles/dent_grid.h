#pragma once
// The dent grid of the player's own car, read from the engine's deformation object so that the
// scripts can send it and other players see the same dents. The engine's grid functions are
// checked against this game build once per process; a mismatch leaves every read empty.
#include <span>
#include <string>

namespace Vantorel {

// Each value clamped to 0..1 (no number counts 0), times 255, rounded, as two lower-case hex digits.
std::string DentGridText(std::span<const float> values);

// A new process as far as the grid check knows: it runs again (tests, a new engine).
void ResetDentGridCheck();

}  // namespace Vantorel
