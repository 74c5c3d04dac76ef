#pragma once
// How the stand-in game's scripts write the arguments of a call into its record: numbers as
// "%g", entities as "entity ID", vectors as comma-separated parts, flags as 1 or 0.
#include <string>

namespace GameHost::ArgumentText {

// Each takes a pointer to the argument's value, as a script body receives it.
using Writer = std::string (*)(void*);

std::string Number(float value);
std::string Entity(void* handle);     // handle:Entity (or any object)
std::string Float(void* value);
std::string Int(void* value);
std::string Bool(void* value);
std::string EntityId(void* value);
std::string TweakDBId(void* value);
std::string Text(void* value);
std::string Name(void* value);        // the name's text when the engine kept it, else its hash
std::string Vector4(void* value);
std::string Quaternion(void* value);

}  // namespace GameHost::ArgumentText
