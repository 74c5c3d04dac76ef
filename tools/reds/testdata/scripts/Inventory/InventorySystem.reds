module Vantorel.Inventory

import Vantorel.WebUI.VantorelUI_Emit

// The server-owned inventory: server lines in, page commands in, page events out.
public class VantorelInventorySystem extends ScriptableSystem {
  private let lastState: String;

  public static func Get(game: GameInstance) -> ref<VantorelInventorySystem> {
    let systems = GameInstance.GetScriptableSystemsContainer(game);
    let system = systems.Get(n"Vantorel.Inventory.VantorelInventorySystem") as VantorelInventorySystem;
    return system;
  }

  public func OnPacket(line: String) {
    if StrBeginsWith(line, "INV|STATE|") {
      this.lastState = line;
      VantorelUI_Emit("inv:open", "{\"state\":true}");
    }
  }

  public func OnWeb(event: String, payload: String) {
    if event == "inv:move" {
      this.SendCommand("/stash_put " + payload);
      return;
    }
    if event == "inv:close" {
      GameInstance.GetNetworkGameSystem().SendCharacterPacket("CMD|/stash");
    }
  }

  private func SendCommand(line: String) {
    GameInstance.GetNetworkGameSystem().SendCharacterPacket("CMD|" + line);
  }
}
