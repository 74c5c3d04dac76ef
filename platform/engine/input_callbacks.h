#pragma once
// Codeware's callback system ("CallbackSystem", from "GameInstance.GetCallbackSystem"): the
// scripts register a target's method under an event name ("RegisterCallback"); the game's input
// raises "Input/Key" with a "KeyInputEvent" (the key as its virtual-key value, press or release)
// for each key and mouse button that reaches the game (the left button is the key 1), and
// "Input/Axis" with an "AxisInputEvent" (the axis as its key, its value) for each relative move
// of the mouse (the horizontal axis kMouseX, rightwards positive), to every target registered
// then, in registration order. A target that ended is passed over; "UnregisterCallback" drops a
// target's registrations of the name. Game thread.
#include <cstdint>

namespace Engine {

class GameInstance;
class TypeSystem;

// The mouse's relative axes, as keys of their own on values no key has.
inline constexpr int32_t kMouseX = 10;
inline constexpr int32_t kMouseY = 11;

// Host side: a key or mouse button went down (press) or up; the mouse moved along an axis.
void RaiseKeyInput(int32_t virtualKey, bool press);
void RaiseAxisInput(int32_t axis, float value);

void RegisterInputCallbackTypes(TypeSystem& types);
void CreateCallbackSystem(GameInstance& instance);

}  // namespace Engine
