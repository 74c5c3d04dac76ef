#pragma once
// The scripts' vector and rotation functions, as the game's API has them: the statics of
// "Vector4" (distances, lengths, normalising, dot and cross products, the direction's rotation,
// a turn in the ground plane, the conversions to and from "Vector3"), of "Quaternion" (its Euler
// angles, its forward, right and up directions, a vector turned by it) and of "EulerAngles" (its
// quaternion), and the global "ToEulerAngles". Lengths and products take X, Y and Z (the 2D ones
// X and Y); every angle follows rotations.h. A zero vector normalises to zero.
namespace Engine {

class TypeSystem;

// Once, at the engine's start (after the value types exist).
void RegisterMathFunctions(TypeSystem& types);

}  // namespace Engine
