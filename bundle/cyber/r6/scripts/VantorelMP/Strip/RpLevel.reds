module Vantorel.Strip

// The server's RP level on the health bar, in place of the game's experience. The server sends
// "LEVEL|level|points|needed"; a level that comes before the bar is shown once the bar binds.
public class VantorelRpLevel extends ScriptableSystem {
  private let level: Int32;
  private let points: Int32;
  private let need: Int32;
  private let known: Bool;
  private let bar: wref<healthbarWidgetGameController>;

  public static func Get(game: GameInstance) -> ref<VantorelRpLevel> {
    return GameInstance.GetScriptableSystemsContainer(game).Get(n"Vantorel.Strip.VantorelRpLevel") as VantorelRpLevel;
  }

  // True for every "LEVEL|" text, also one too short to read.
  public func OnPacket(text: String) -> Bool {
    if !StrBeginsWith(text, "LEVEL|") {
      return false;
    }
    let fields = StrSplit(text, "|");
    if ArraySize(fields) < 4 {
      return true;
    }
    let level = Max(1, VantorelNumberOr(fields[1], 1));
    let points = Max(0, VantorelNumberOr(fields[2], 0));
    let need = Max(1, VantorelNumberOr(fields[3], 1));
    if !this.known || level != this.level {
      VantorelStripLog("level " + IntToString(level) + " points " + IntToString(points) + "/" + IntToString(need));
    }
    this.level = level;
    this.points = points;
    this.need = need;
    this.known = true;
    this.Push();
    return true;
  }

  public func Bind(bar: ref<healthbarWidgetGameController>) {
    this.bar = bar;
    this.Push();
  }

  public func GetBar() -> ref<healthbarWidgetGameController> {
    return this.bar;
  }

  // 1 while the server has not said.
  public func GetLevel() -> Int32 {
    return this.known ? this.level : 1;
  }

  private func Push() {
    if this.known && IsDefined(this.bar) {
      this.bar.VantorelShowLevel(this.level, this.points, this.need);
    }
  }
}

// The whole text as a decimal number ("-" allowed first); else the fallback.
public func VantorelNumberOr(text: String, fallback: Int32) -> Int32 {
  let length = StrLen(text);
  let start = StrBeginsWith(text, "-") ? 1 : 0;
  if length <= start {
    return fallback;
  }
  let digits = "0123456789";
  let i = start;
  while i < length {
    if !StrContains(digits, StrMid(text, i, 1)) {
      return fallback;
    }
    i += 1;
  }
  return StringToInt(text);
}

public func VantorelStripLog(text: String) {
  let net = GameInstance.GetNetworkGameSystem();
  if IsDefined(net) {
    net.Log("[strip] " + text);
  }
}
