#pragma once
// The HUD's notices of what the local player gains, raised by name on the HUD's
// "ItemsNotificationQueue" (player_hud.h) as the game raises them, so that the scripts' wrappers
// run around each: an item the transaction system gives him ("PushItemNotification" with the item
// and its rarity: none here, the stand-in's records have no quality), a change of his money
// ("PushCurrencyNotification" with the change and the new total), and a proficiency's progress
// (the UI system's "ProficiencyProgressEvent", heard by "OnCharacterProficiencyUpdated" at the
// frame after it was queued, menu_scenarios.h). Nothing before the HUD came up. Game thread.
#include <cstdint>

#include "platform/engine/handle.h"
#include "platform/engine/scriptable.h"
#include "platform/engine/value_types.h"

namespace Engine {

void RaiseItemNotice(ItemID item);
void RaiseCurrencyNotice(int32_t change, int32_t total);
// A UI event reaches the callbacks of the notices that take it.
void RaiseHudEvent(const Handle<IScriptable>& event);

}  // namespace Engine
