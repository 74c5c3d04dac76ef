/*
 * Lets scripts switch parts of a puppet off and on and hide an entity's meshes. The handlers only
 * record the wish in fields of the puppet or entity; nothing here acts on them.
 */
#include "platform/engine/body_switches.h"

#include <utility>

#include "platform/engine/game_world.h"
#include "platform/engine/native_function.h"
#include "platform/engine/native_result.h"
#include "platform/engine/stack_frame.h"
#include "platform/engine/type_system.h"

namespace Engine {
namespace {

// Every "ScriptedPuppet" here is one of the engine's puppets.
template <BodySwitch part>
void SwitchPart(IScriptable* context, StackFrame* frame, void*, IType*) {
    // One handler is instantiated per part, so the script function's name alone decides which bit
    // changes.
    bool on = true;
    frame->ReadArgument(&on);
    frame->SkipEndOfArguments();
    auto* puppet = static_cast<Puppet*>(context);
    // Other parts keep their state. With collision (1) and targeting (8) off the value is 9;
    // switching collision on gives 9 & ~1 = 8, and doing so again changes nothing.
    puppet->switchedOff = on ? puppet->switchedOff & ~part : puppet->switchedOff | part;
}

void TemporaryHide(IScriptable* context, StackFrame* frame, void*, IType*) {
    bool hide = false;
    frame->ReadArgument(&hide);
    frame->SkipEndOfArguments();
    // A plain state, not a count: one call with false undoes several with true.
    static_cast<Entity*>(context)->meshesHidden = hide;
}

void IsTemporarilyHidden(IScriptable* context, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    GiveResult(result, static_cast<Entity*>(context)->meshesHidden);
}

}  // namespace

void RegisterBodySwitchFunctions(TypeSystem& types) {
    Class* puppet = types.GetClass("ScriptedPuppet");
    // Each handler casts its context to Puppet unchecked, so these names belong on the puppet
    // class only.
    const std::pair<const char*, NativeHandler> switches[] = {
        {"EnableCollision", &SwitchPart<kBodyCollision>}, {"EnableAICollider", &SwitchPart<kBodyAICollider>},
        {"EnableHitShapes", &SwitchPart<kBodyHitShapes>}, {"EnableTargeting", &SwitchPart<kBodyTargeting>},
        {"EnableRepellers", &SwitchPart<kBodyRepellers>}, {"EnableColliders", &SwitchPart<kBodyColliders>},
        {"ShowNamePlate", &SwitchPart<kBodyNamePlate>}};
    for (auto [name, handler] : switches) AddNativeFunction(FunctionKind::Member, puppet, name, handler, {"Bool"}, "");
    Class* entity = types.GetClass("entEntity");
    AddNativeFunction(FunctionKind::Member, entity, "TemporaryHide", &TemporaryHide, {"Bool"}, "");
    AddNativeFunction(FunctionKind::Member, entity, "IsTemporarilyHidden", &IsTemporarilyHidden, {}, "Bool");
}

}  // namespace Engine
