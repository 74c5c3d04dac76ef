/*
 * Raises script methods by name on engine objects. RaiseGameMethod takes the name from the table
 * and RaiseMethodByName takes it as given; both end in CallMethod, as does RaiseEvent, which first
 * gathers the callbacks that accept the event.
 */
#include "platform/engine/game_methods.h"

#include <set>
#include <vector>

#include "platform/engine/class_type.h"
#include "platform/engine/handle_type.h"
#include "platform/engine/script_call.h"

namespace Engine {
namespace {

const GameMethodEntry& EntryOf(GameMethod method) { return kGameMethods[static_cast<size_t>(method)]; }

// EntryOf uses the enumerator's number as the index, so the build stops unless row i carries
// method i: DelayDue is 5 and has to sit at kGameMethods[5].
static_assert([] {
    for (size_t i = 0; i < std::size(kGameMethods); ++i) {
        if (static_cast<size_t>(kGameMethods[i].method) != i) return false;
    }
    return true;
}());

// The parameter's class when the function is a callback with one strong reference parameter.
const Class* CallbackParameter(const Function& function) {
    if (!(function.flags & kFunctionEvent) || function.Params().size() != 1) return nullptr;
    const IType* type = function.Params()[0].type;
    if (type->Kind() != TypeKind::Handle) return nullptr;
    return static_cast<const HandleType*>(type)->Inner();
}

}  // namespace

bool RaiseGameMethod(GameMethod method, IScriptable* object, std::span<const ScriptArgument> arguments) {
    return RaiseMethodByName(object, CName(EntryOf(method).name), arguments);
}

bool RaiseMethodByName(IScriptable* object, CName method, std::span<const ScriptArgument> arguments) {
    return CallMethod(&ExecuteFunction, object, method, nullptr, arguments);
}

void RaiseEvent(IScriptable* receiver, const Handle<IScriptable>& event) {
    if (!receiver || !event) return;
    const Class* eventClass = event->GetType();
    std::set<uint64_t> named;  // a name's most derived definition hides the ones above it
    std::vector<const Function*> callbacks;
    for (const Class* c = receiver->GetType(); c; c = c->parent) {
        for (const Function* function : c->Functions()) {
            // The name is claimed before the parameter is looked at, so a derived function that
            // does not take the event still hides the base callback of that name.
            if (!named.insert(function->ShortNameHash().hash).second) continue;
            const Class* takes = CallbackParameter(*function);
            if (takes && eventClass->IsA(takes)) callbacks.push_back(function);
        }
    }
    Handle<IScriptable> given = event;
    // The walk over the classes has ended by now, so nothing a callback does can disturb it.
    for (const Function* callback : callbacks) {
        ScriptArgument argument{callback->Params()[0].type, &given};
        CallMethod(&ExecuteFunction, receiver, callback->ShortNameHash(), nullptr, {&argument, 1});
    }
}

}  // namespace Engine
