/*
 * Turns the player's gains into calls by name on the HUD's notice queue, which is looked up afresh
 * for each notice.
 */
#include "platform/engine/hud_notices.h"

#include "platform/engine/game_methods.h"
#include "platform/engine/player_hud.h"
#include "platform/engine/script_arguments.h"

namespace Engine {

void RaiseItemNotice(ItemID item) {
    CName rarity;
    ScriptArgument arguments[] = {Arg(item), Arg(rarity)};
    RaiseMethodByName(PlayerItemNotices().Get(), "PushItemNotification", arguments);
}

void RaiseCurrencyNotice(int32_t change, int32_t total) {
    // The total is sent unsigned, so a negative one is cut to 0; -1 would otherwise arrive as
    // 4294967295.
    uint32_t shownTotal = static_cast<uint32_t>(total < 0 ? 0 : total);
    ScriptArgument arguments[] = {Arg(change), Arg(shownTotal)};
    RaiseMethodByName(PlayerItemNotices().Get(), "PushCurrencyNotification", arguments);
}

void RaiseHudEvent(const Handle<IScriptable>& event) {
    if (Handle<IScriptable> notices = PlayerItemNotices()) RaiseEvent(notices.Get(), event);
}

}  // namespace Engine
