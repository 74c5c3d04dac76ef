#pragma once
// Functions and classes that the game-side scripts define. There is no script interpreter on
// this machine yet, so a "script" function is a C++ callable with declared parameter and result
// types; the executor calls it exactly where it would run the script's code. Tests and the
// stand-in game define them to play the scripts.
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/class_type.h"
#include "platform/engine/function.h"

namespace Engine {

struct ScriptSignature {
    std::vector<std::string> parameterTypes;  // type-system names, in order
    std::string returnType;                   // empty: none
};

// A class the scripts declare, derived from `parent` (IScriptable when null). Its instances are
// ScriptObjects. Returns the existing class when the name is taken already.
Class* DefineScriptClass(std::string_view name, Class* parent = nullptr);

// Each defines (or replaces by name) a function with a script body; null when a declared type
// is unknown, so that a broken declaration shows in the test that wrote it.
Function* DefineScriptMethod(Class* owner, std::string name, const ScriptSignature& signature, ScriptBody body);
Function* DefineScriptStatic(Class* owner, std::string name, const ScriptSignature& signature, ScriptBody body);
Function* DefineScriptGlobal(std::string name, const ScriptSignature& signature, ScriptBody body);

}  // namespace Engine
