#pragma once
// The game-side bundle ZIP as the launcher carries it: a resource of the program.
#include <span>

namespace installer {

// The archive's bytes; they live as long as the program. Empty when the program carries none.
std::span<const unsigned char> embedded_bundle();

}  // namespace installer
