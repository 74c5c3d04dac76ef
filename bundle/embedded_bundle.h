#pragma once
// The game-side bundle ZIP as the launcher carries it in its read-only data.
#include <span>

namespace installer {

// The archive's bytes; they live as long as the program.
std::span<const unsigned char> embedded_bundle();

}  // namespace installer
