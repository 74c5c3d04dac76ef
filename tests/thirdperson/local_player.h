#pragma once
// The local player's id in every suite of these tests.
#include "platform/engine/value_types.h"

namespace ThirdPerson {

inline constexpr Engine::EntityID kPlayer{0x7};

}  // namespace ThirdPerson
