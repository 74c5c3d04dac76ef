#pragma once
// What every script object answers about its class: "GetClassName" (the class's name in the type
// system), "IsA" (of that class or one derived from it) and "IsExactlyA" (of that class itself),
// the last two taking a class's native or script name. The type system registers them on
// "IScriptable" at its start.
namespace Engine {

class TypeSystem;

void RegisterScriptableFunctions(TypeSystem& types);

}  // namespace Engine
