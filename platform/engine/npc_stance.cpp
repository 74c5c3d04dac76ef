/*
 * Gives scripts a method that sets an NPC's stance, writing the enumeration's value as an integer
 * to the entity's own state blackboard.
 */
#include "platform/engine/npc_stance.h"

#include "platform/engine/blackboards.h"
#include "platform/engine/entity.h"
#include "platform/engine/enum_type.h"
#include "platform/engine/memory.h"
#include "platform/engine/native_function.h"
#include "platform/engine/stack_frame.h"
#include "platform/engine/type_system.h"

namespace Engine {
namespace {

void SetStance(IScriptable* context, StackFrame* frame, void*, IType*) {
    int32_t stance = 0;
    frame->ReadArgument(&stance);
    frame->SkipEndOfArguments();
    Handle<Blackboard> board = LocalBlackboard(static_cast<Entity*>(context)->entityId, CName(kPuppetState));
    // Without such a board the call changes nothing.
    if (board) board->SetInt(CName("Stance"), stance);
}

}  // namespace

void RegisterNpcStanceFunctions(TypeSystem& types) {
    // An enumeration of 32-bit values; the scripts' declaration gives the names.
    types.RegisterType(NewTypeObject<EnumType>("gamedataNPCStanceState", uint8_t{4}), types.NextAsyncTypeId());
    // NPCPuppet is looked up by name here, so its class has to be registered before this runs.
    AddNativeFunction(FunctionKind::Member, types.GetClass("NPCPuppet"), "SetStance", &SetStance, {"gamedataNPCStanceState"}, "");
}

}  // namespace Engine
