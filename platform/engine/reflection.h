#pragma once
// The scripts' reflection of the game's functions, as the bundle's Codeware gives it:
// "Reflection.GetGlobalFunction" (name) answers a "ReflectionStaticFunc" for a global function of
// the type system, none when there is no such function; its "Call" () runs it without arguments
// and answers its result as a "Variant" (empty for a function that takes arguments or has no
// result); "FromVariant" (variant) reads an Int32 out of one (0 for anything else). Game thread.

namespace Engine {

class TypeSystem;

void RegisterReflectionTypes(TypeSystem& types);

}  // namespace Engine
