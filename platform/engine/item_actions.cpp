/*
 * Turns an item action into a static call on the scripts' ItemActionsHelper, with the local player
 * as executor. The action decides the function's name, the third argument and how many arguments
 * are passed, so a new action has to be fitted into all three.
 */
#include "platform/engine/item_actions.h"

#include "platform/engine/game_world.h"
#include "platform/engine/script_arguments.h"
#include "platform/engine/script_call.h"

namespace Engine {
namespace {

const char* FunctionOf(ItemAction action) {
    switch (action) {
        case ItemAction::kDrop: return "DropItem";
        case ItemAction::kDisassemble: return "DisassembleItem";
        case ItemAction::kConsume: return "ConsumeItem";
        case ItemAction::kEat: return "EatItem";
        case ItemAction::kDrink: return "DrinkItem";
    }
    return "";
}

}  // namespace

bool RaisePlayerItemAction(ItemAction action, TweakDBID item, int32_t quantity) {
    Handle<PlayerPuppet> player = LocalPlayer();
    if (!player) return false;
    WeakHandle<IScriptable> executor(Handle<IScriptable>(player.Get()));
    ItemID id{item, 0, 0, 0, 0};
    bool fromInventory = true;
    // Drop fills the third place too, but the count of 2 below cuts it off; disassembling passes 3
    // with the quantity, the others 3 with the flag.
    ScriptArgument arguments[] = {Arg(executor), Arg(id), action == ItemAction::kDisassemble ? Arg(quantity) : Arg(fromInventory)};
    size_t count = action == ItemAction::kDrop ? 2 : 3;
    return CallStatic(&ExecuteFunction, CName("ItemActionsHelper"), CName(FunctionOf(action)), nullptr,
                      std::span<const ScriptArgument>(arguments, count));
}

}  // namespace Engine
