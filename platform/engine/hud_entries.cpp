/*
 * Keeps the visibilities that scripts force on HUD entries in one process-wide map, keyed by the
 * hash of the entry's name. The script native writes the map and HudEntryVisibility reads it; a
 * missing key means the tier decides, so clearing the map hands all entries back to the tier.
 */
#include "platform/engine/hud_entries.h"

#include <unordered_map>

#include "platform/engine/enum_type.h"
#include "platform/engine/memory.h"
#include "platform/engine/native_function.h"
#include "platform/engine/stack_frame.h"

namespace Engine {
namespace {

// Entry name -> forced visibility; an entry missing here follows the tier.
std::unordered_map<uint64_t, int32_t>& ForcedEntries() {
    static std::unordered_map<uint64_t, int32_t> entries;
    return entries;
}

void SetHudEntryForcedVisibility(IScriptable*, StackFrame* frame, void*, IType*) {
    CName entry;
    int32_t visibility = kHudEntryTierVisibility;
    // Arguments are read in declared order, and all are consumed before the range check may
    // return.
    frame->ReadArgument(&entry);
    frame->ReadArgument(&visibility);
    frame->SkipEndOfArguments();
    if (visibility < kHudEntryForceHide || visibility > kHudEntryTierVisibility) return;
    // The tier's value is not stored: 0 or 1 is kept, 2 erases the key.
    if (visibility == kHudEntryTierVisibility) ForcedEntries().erase(entry.hash);
    else ForcedEntries()[entry.hash] = visibility;
}

}  // namespace

int32_t HudEntryVisibility(CName entry) {
    auto found = ForcedEntries().find(entry.hash);
    return found == ForcedEntries().end() ? kHudEntryTierVisibility : found->second;
}

void DropHudEntries() { ForcedEntries().clear(); }

void RegisterHudEntryTypes(TypeSystem& types) {
    // Registered ahead of the function whose signature names it; its 4 bytes match the int32_t the
    // native reads.
    types.RegisterType(NewTypeObject<EnumType>("worlduiEntryVisibility", uint8_t{4}), types.NextAsyncTypeId());
    AddNativeFunction(FunctionKind::Member, types.GetClass("gameuiUISystem"), "SetHudEntryForcedVisibility",
                      &SetHudEntryForcedVisibility, {"CName", "worlduiEntryVisibility"}, "");
}

}  // namespace Engine
