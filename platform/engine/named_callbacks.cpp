/*
 * Looks the method up on the target's class first, so that a missing method or a wrong parameter
 * count answers false before any call is made.
 */
#include "platform/engine/named_callbacks.h"

#include "platform/engine/script_arguments.h"
#include "platform/engine/script_call.h"

namespace Engine {

bool CallNamedCallback(IScriptable* target, CName function, const Handle<IScriptable>& argument, bool* answer) {
    Function* found = FindMethod(target->GetType(), function);
    if (!found || found->Params().size() != 1) return false;
    Handle<IScriptable> given = argument;
    // Typed as the method declares its parameter, not by the object's own class.
    ScriptArgument parameter{found->Params()[0].type, &given};
    ScriptArgument result = answer ? Arg(*answer) : ScriptArgument{};
    return CallMethod(&ExecuteFunction, target, function, answer ? &result : nullptr, {&parameter, 1});
}

}  // namespace Engine
