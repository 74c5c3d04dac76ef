module Vantorel.WebUI

import Vantorel.Network.Managers.NetworkGameSystem
import Vantorel.World.VantorelOwnMap
import Vantorel.Characters.VantorelCharacterSystem
import Vantorel.Inventory.VantorelServerInventory
import Vantorel.Jobs.*
import Vantorel.Vehicles.*
import Vantorel.Shops.VantorelShopSystem
import Vantorel.Housing.VantorelHousing
import Vantorel.Social.*
import Vantorel.Phone.VantorelGlassesSystem
import Vantorel.Rp.*

// The plug-in's page channel, as it registers it.
public static native func VantorelUI_Emit(event: String, json: String);
public static native func VantorelUI_Poll() -> String;
public static native func VantorelUI_IsFocused() -> Bool;
public static native func VantorelUI_IsReady() -> Bool;
public static native func VantorelUI_SetFocus(focus: Bool);
public static native func VantorelLua_Command(line: String) -> Bool;

// The page pump: ten times a second it takes the page's commands (at most 32 a tick, the rest
// wait in the plug-in's queue) and hands each to the system that owns its group, or to the
// server. A command whose owner is missing is dropped.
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

  // "event|payload"; without a bar the payload is "null".
  public func Dispatch(command: String) {
    let bar = StrFindFirst(command, "|");
    let event = bar < 0 ? command : StrLeft(command, bar);
    let payload = bar < 0 ? "null" : StrMid(command, bar + 1, StrLen(command) - bar - 1);
    if StrBeginsWith(event, "srv:") {
      // The server checks what it gets; the payload goes as it came.
      this.ToServer("UI|" + StrMid(event, 4, StrLen(event) - 4) + "|" + payload);
      return;
    }
    if this.ToFeature(event, payload) || this.ToPanels(event, payload) {
      return;
    }
    if Equals(event, "biz:cmd") {
      this.BusinessCommand(payload);
      return;
    }
    if Equals(event, "biz:close") {
      VantorelUI_SetFocus(false);
      return;
    }
    if Equals(event, "demo:message") {
      this.Log("[webui] demo: " + payload);
      VantorelUI_Emit("demo:echo", payload);
    }
  }

  // Only a /biz command leaves, as one command line: a bar or a tilde would split the
  // server's record, so they are taken out.
  private func BusinessCommand(payload: String) {
    if !Equals(payload, "/biz") && !StrBeginsWith(payload, "/biz ") {
      return;
    }
    this.ToServer("CMD|" + StrReplaceAll(StrReplaceAll(payload, "|", ""), "~", ""));
  }

  private func ToFeature(event: String, payload: String) -> Bool {
    let game = this.GetGameInstance();
    if StrBeginsWith(event, "inv:") {
      let inventory = VantorelServerInventory.Get(game);
      if IsDefined(inventory) {
        inventory.OnWeb(event, payload);
      }
      return true;
    }
    if StrBeginsWith(event, "dealer:") {
      let dealer = VantorelVehicleSystem.Get(game);
      if IsDefined(dealer) {
        dealer.OnWeb(event, payload);
      }
      return true;
    }
    if StrBeginsWith(event, "garage:") {
      let garage = VantorelGarageSystem.Get(game);
      if IsDefined(garage) {
        garage.OnWeb(event, payload);
      }
      return true;
    }
    if StrBeginsWith(event, "car:") {
      let lock = VantorelCarLock.Get(game);
      if IsDefined(lock) {
        lock.OnWeb(event, payload);
      }
      return true;
    }
    if StrBeginsWith(event, "map:") {
      let map = VantorelOwnMap.Get(game);
      if IsDefined(map) {
        map.OnWeb(event, payload);
      }
      return true;
    }
    if StrBeginsWith(event, "fuel:") {
      let fuel = VantorelFuelSystem.Get(game);
      if IsDefined(fuel) {
        fuel.OnWeb(event, payload);
      }
      return true;
    }
    if StrBeginsWith(event, "shop:") {
      let shop = VantorelShopSystem.Get(game);
      if IsDefined(shop) {
        shop.OnWeb(event, payload);
      }
      return true;
    }
    if StrBeginsWith(event, "housing:") {
      let housing = VantorelHousing.Get(game);
      if IsDefined(housing) {
        housing.OnWeb(event, payload);
      }
      return true;
    }
    if StrBeginsWith(event, "pmenu:") || StrBeginsWith(event, "mdt:") || StrBeginsWith(event, "death:") {
      let jobs = VantorelJobsSystem.Get(game);
      if IsDefined(jobs) {
        jobs.OnWeb(event, payload);
      }
      return true;
    }
    if StrBeginsWith(event, "fward:") {
      let wardrobe = VantorelWardrobeSystem.Get(game);
      if IsDefined(wardrobe) {
        wardrobe.OnWeb(event, payload);
      }
      return true;
    }
    if StrBeginsWith(event, "voice:") {
      let voice = VantorelVoiceSystem.Get(game);
      if IsDefined(voice) {
        voice.OnWeb(event, payload);
      }
      return true;
    }
    return false;
  }

  // The groups after the business rows, in the table's order.
  private func ToPanels(event: String, payload: String) -> Bool {
    let game = this.GetGameInstance();
    if StrBeginsWith(event, "glasses:") {
      let glasses = VantorelGlassesSystem.Get(game);
      if IsDefined(glasses) {
        glasses.OnWeb(event, payload);
      }
      return true;
    }
    if StrBeginsWith(event, "emotes:") {
      let emotes = VantorelEmoteSystem.Get(game);
      if IsDefined(emotes) {
        emotes.OnWeb(event, payload);
      }
      return true;
    }
    if StrBeginsWith(event, "chars:") {
      let characters = VantorelCharacterSystem.Get(game);
      if IsDefined(characters) {
        characters.OnWeb(event, payload);
      }
      return true;
    }
    if StrBeginsWith(event, "hud:") {
      let rp = VantorelRpSystem.Get(game);
      if IsDefined(rp) {
        rp.OnWeb(event, payload);
      }
      return true;
    }
    if StrBeginsWith(event, "adm:") {
      let admin = VantorelAdminSystem.Get(game);
      if IsDefined(admin) {
        admin.OnWeb(event, payload);
      }
      return true;
    }
    return false;
  }

  private func ToServer(line: String) {
    let net = GameInstance.GetNetworkGameSystem();
    if IsDefined(net) {
      net.SendCharacterPacket(line);
    }
  }

  private func Log(text: String) {
    let net = GameInstance.GetNetworkGameSystem();
    if IsDefined(net) {
      net.Log(text);
    }
  }
}

// The pump's tick; it holds the system weakly, so a detached system stops it.
public class VantorelWebUITick extends DelayCallback {
  public let system: wref<VantorelWebUISystem>;

  public func Call() {
    if IsDefined(this.system) {
      this.system.Pump();
    }
  }
}
