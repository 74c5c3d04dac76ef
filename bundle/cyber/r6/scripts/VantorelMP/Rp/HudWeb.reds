module Vantorel.Rp

import Vantorel.Jobs.VantorelJobHint

// The script side of the HUD page. The feature itself is still to come: until then the page never
// links, so the ink HUD stays and nothing is taken.
public class VantorelHudWeb {
  public static func Create(system: ref<VantorelRpSystem>, hud: ref<VantorelChatHud>) -> ref<VantorelHudWeb> {
    return new VantorelHudWeb();
  }
  // Arms the 0.1 s tick.
  public func Start() {}
  public func Linked() -> Bool {
    return false;
  }
  public func ChatOnWeb() -> Bool {
    return false;
  }
  public func FullActive() -> Bool {
    return false;
  }
  // Whether the ink chat and the game's own HUD pieces may show.
  public func InkFallback() -> Bool {
    return true;
  }
  public func IsChatOpen() -> Bool {
    return false;
  }
  // True when the page shows the notification.
  public func Toast(text: String, seconds: Float) -> Bool {
    return false;
  }
  public func OpenChat(staff: Bool) {}
  // A new chat line, for the page while it is linked.
  public func OnLine(line: ref<VantorelChatLine>) {}
  public func OnWeb(event: String, payload: String) {}
  // True when the typed line was a local switch of the HUD.
  public func Command(line: String) -> Bool {
    return false;
  }
  public func BindAmmoCounter(root: ref<inkWidget>) {}
  public func BindCarHud(root: ref<inkWidget>) {}
  public func BindCrosshair(root: ref<inkWidget>) {}
  public func BindMap(root: ref<inkWidget>, place: ref<inkText>, time: ref<inkText>) {}
  public func HintShow(hint: ref<VantorelJobHint>) {}
  // True when the page draws the hint.
  public func HintTaken(hint: ref<VantorelJobHint>) -> Bool {
    return false;
  }
  public func HintHide(hint: ref<VantorelJobHint>) {}

  // The game clock as "HH:MM".
  public static func Clock(game: GameInstance) -> String {
    let seconds = FloorF(GameInstance.GetTimeSystem(game).GetGameTimeStamp());
    let minutes = (seconds / 60) % 1440;
    return VantorelHudWeb.TwoDigits(minutes / 60) + ":" + VantorelHudWeb.TwoDigits(minutes % 60);
  }

  private static func TwoDigits(value: Int32) -> String {
    return value < 10 ? "0" + IntToString(value) : IntToString(value);
  }
}
