#pragma once
// Callbacks that the scripts register by a target and a method name (widget callbacks, the
// callback system): the engine calls the method with the one object it hands over, as the
// method's parameter type. Game thread.
#include "platform/engine/cname.h"
#include "platform/engine/handle.h"
#include "platform/engine/scriptable.h"

namespace Engine {

// False when the target's class has no such method of one parameter; `answer` takes a Bool result.
bool CallNamedCallback(IScriptable* target, CName function, const Handle<IScriptable>& argument, bool* answer = nullptr);

}  // namespace Engine
