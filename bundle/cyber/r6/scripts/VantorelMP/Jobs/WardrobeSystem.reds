module Vantorel.Jobs

import Vantorel.Rp.VantorelRpScreen
import Vantorel.Rp.VantorelRpSystem
import Vantorel.WebUI.*

// The faction wardrobe: asks the server for the window, shows the `fward` page with a pose view
// of the player, and checks that what the server says is worn really shows on the player.
public class VantorelWardrobeSystem extends ScriptableSystem {
  private let list: ref<VantorelWardrobeList>;
  // Each list makes the checks of the lists before it stale.
  private let serial: Int32;
  private let open: Bool;
  private let openedAt: Float;
  private let asked: Bool;
  private let askedAt: Float;
  private let pose: ref<VantorelWardrobePose>;

  public static func Get(game: GameInstance) -> ref<VantorelWardrobeSystem> {
    return GameInstance.GetScriptableSystemsContainer(game).Get(n"Vantorel.Jobs.VantorelWardrobeSystem") as VantorelWardrobeSystem;
  }

  private func OnAttach() {
    this.pose = new VantorelWardrobePose();
  }

  // The character system offers each character-channel text here, after the shops.
  public static func Route(game: GameInstance, text: String) -> Bool {
    let system = VantorelWardrobeSystem.Get(game);
    return VantorelMP_IsActive() && IsDefined(system) && system.OnPacket(text);
  }

  // True when the text was this system's.
  public func OnPacket(text: String) -> Bool {
    if !StrBeginsWith(text, "FWARD|") {
      return false;
    }
    this.OnList(text);
    return true;
  }

  // The F key at a locker or wardrobe: asks the server for the window, or, without the page, for
  // the rank's set.
  public func Ask() {
    let now = this.Now();
    if this.open || (this.asked && now - this.askedAt < 0.5) {
      return;
    }
    this.asked = true;
    this.askedAt = now;
    if !VantorelUI_IsReady() {
      VantorelJobsSystem.Get(this.GetGameInstance()).Notify("Окно шкафчика недоступно, выдан комплект по рангу", 4.0);
      this.Command("/fw rank");
      return;
    }
    this.Command("/fw open");
  }

  // A window open for more than a second without the page's focus was closed some other way.
  public func IsOpen() -> Bool {
    if this.open && this.Now() - this.openedAt > 1.0 && !VantorelUI_IsFocused() {
      VantorelUI_Emit("fward:close", "{}");
      this.Close();
    }
    return this.open;
  }

  // A page command of this system's group: the whole event name and the payload.
  public func OnWeb(event: String, payload: String) {
    if Equals(event, "fward:close") {
      this.Close();
      return;
    }
    if !this.open {
      return;
    }
    if Equals(event, "fward:cmd") && VantorelWardrobeSystem.IsVerb(payload) {
      this.Command("/fw " + payload);
    } else if Equals(event, "fward:duty") {
      this.Close();
      VantorelUI_Emit("fward:close", "{}");
      this.Command("/duty");
    }
  }

  // The page's commands that the server takes from the wardrobe, by their first word.
  private static func IsVerb(command: String) -> Bool {
    let words = StrSplit(command, " ");
    let verbs = ["wear", "off", "rank", "civil", "last", "save", "set", "del"];
    return ArraySize(words) > 0 && ArrayContains(verbs, words[0]);
  }

  private func OnList(text: String) {
    let list = VantorelWardrobeList.Parse(text);
    if !IsDefined(list) {
      return;
    }
    if !this.open && !list.open {
      return;
    }
    if !this.open && !VantorelUI_IsReady() {
      this.Command("/fw rank");
      return;
    }
    this.list = list;
    this.serial += 1;
    let pending = list.Mark(this.GetGameInstance(), false);
    if this.open {
      VantorelUI_Emit("fward:data", list.Json());
    } else {
      this.Open();
    }
    if pending {
      VantorelWardrobeCheck.After(this, 1);
    }
  }

  private func Open() {
    this.open = true;
    this.openedAt = this.Now();
    VantorelUI_Emit("fward:open", this.list.Json());
    VantorelUI_SetFocus(true);
    this.pose.Start(this.GetGameInstance());
  }

  private func Close() {
    if !this.open {
      return;
    }
    this.open = false;
    this.pose.End(this.GetGameInstance());
    VantorelUI_SetFocus(false);
  }

  // The pending items again, 0.7 s apart; the fourth check gives up on those still missing.
  public func Check(serial: Int32, round: Int32) {
    if serial != this.serial || !this.open {
      return;
    }
    let pending = this.list.Mark(this.GetGameInstance(), round >= 4);
    VantorelUI_Emit("fward:data", this.list.Json());
    if pending {
      VantorelWardrobeCheck.After(this, round + 1);
    }
  }

  public func Serial() -> Int32 {
    return this.serial;
  }

  private func Command(line: String) {
    let rp = VantorelRpSystem.Get(this.GetGameInstance());
    if IsDefined(rp) {
      rp.SendCommand(line);
    }
  }

  private func Now() -> Float {
    return VantorelRpScreen.Now(this.GetGameInstance());
  }
}

public class VantorelWardrobeCheck extends DelayCallback {
  private let system: wref<VantorelWardrobeSystem>;
  private let serial: Int32;
  private let round: Int32;

  public static func After(system: ref<VantorelWardrobeSystem>, round: Int32) {
    let check = new VantorelWardrobeCheck();
    check.system = system;
    check.serial = system.Serial();
    check.round = round;
    GameInstance.GetDelaySystem(system.GetGameInstance()).DelayCallback(check, 0.7, false);
  }

  public func Call() {
    if IsDefined(this.system) {
      this.system.Check(this.serial, this.round);
    }
  }
}
