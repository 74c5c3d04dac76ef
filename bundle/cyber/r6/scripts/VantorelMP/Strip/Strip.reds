module Vantorel.Strip

import Vantorel.Network.Managers.NetworkGameSystem

// What of the game's single-player layer a session keeps: of the hub only the inventory and the
// map, and no menu of progression, story or crafting.
public abstract class VantorelStrip {
  public static func Log(text: String) {
    let net = GameInstance.GetNetworkGameSystem();
    if IsDefined(net) {
      net.Log("[strip] " + text);
    }
  }

  public static func HubAllowed(item: HubMenuItems) -> Bool {
    return Equals(item, HubMenuItems.Inventory) || Equals(item, HubMenuItems.Map);
  }

  public static func MenuAllowed(name: CName) -> Bool {
    let cut: array<CName> = [n"new_perks", n"temp_stats", n"cyberware_equip", n"quest_log", n"codex", n"shards", n"tarot_main", n"gallery", n"phone", n"crafting_main", n"backpack"];
    return !ArrayContains(cut, name);
  }

  public static func Hide(widget: ref<inkWidget>) {
    if IsDefined(widget) {
      widget.SetVisible(false);
    }
  }
}
