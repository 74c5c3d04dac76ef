module Vantorel.WebUI

import Vantorel.Network.Managers.*
import Vantorel.Inventory.VantorelInventorySystem

public static native func VantorelUI_Emit(event: String, json: String);
public static native func VantorelUI_Poll() -> String;
public static native func VantorelUI_SetFocus(focus: Bool);
public static native func VantorelLua_Command(line: String) -> Bool;

// The page pump: drains the page's commands ten times a second and hands each to its owner.
public class VantorelWebUISystem extends ScriptableSystem {
  public static func Get(game: GameInstance) -> ref<VantorelWebUISystem> {
    return GameInstance.GetScriptableSystemsContainer(game).Get(n"Vantorel.WebUI.VantorelWebUISystem") as VantorelWebUISystem;
  }

  private func OnAttach() {
    if VantorelMP_IsActive() {
      this.Arm();
    }
  }

  private func Arm() {
    let tick = new VantorelWebUITick();
    tick.system = this;
    GameInstance.GetDelaySystem(this.GetGameInstance()).DelayCallback(tick, 0.1, false);
  }

  public func Pump() {
    let taken = 0;
    while taken < 32 {
      let command = VantorelUI_Poll();
      if StrLen(command) == 0 {
        break;
      }
      this.Dispatch(command);
      taken += 1;
    }
    this.Arm();
  }

  private func Dispatch(command: String) {
    let bar = StrFindFirst(command, "|");
    let event = bar < 0 ? command : StrLeft(command, bar);
    let payload = bar < 0 ? "null" : StrMid(command, bar + 1, StrLen(command) - bar - 1);
    if StrBeginsWith(event, "srv:") {
      let net = GameInstance.GetNetworkGameSystem();
      if IsDefined(net) {
        net.SendCharacterPacket("UI|" + StrMid(event, 4, StrLen(event) - 4) + "|" + payload);
      }
      return;
    }
    if StrBeginsWith(event, "inv:") {
      let inventory = VantorelInventorySystem.Get(this.GetGameInstance());
      if IsDefined(inventory) {
        inventory.OnWeb(event, payload);
      }
      return;
    }
    if Equals(event, "biz:close") {
      VantorelUI_SetFocus(false);
      return;
    }
    if event == "demo:message" {
      LogChannel(n"DEBUG", "[webui] demo: " + payload);
      VantorelUI_Emit("demo:echo", payload);
    }
  }
}

public class VantorelWebUITick extends DelayCallback {
  public let system: wref<VantorelWebUISystem>;

  public func Call() {
    if IsDefined(this.system) {
      this.system.Pump();
    }
  }
}
