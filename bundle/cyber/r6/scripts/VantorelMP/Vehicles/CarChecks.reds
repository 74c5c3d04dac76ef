module Vantorel.Vehicles

// What the car pages and server texts may put into a command: a page or a server text never
// changes what a command does.
public abstract class VantorelCarChecks {
  // Letters, digits, "_" and "." only: record names, ids and car numbers.
  public static func IsName(text: String) -> Bool {
    let allowed = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_.";
    let length = StrLen(text);
    if length == 0 {
      return false;
    }
    let i = 0;
    while i < length {
      if !StrContains(allowed, StrMid(text, i, 1)) {
        return false;
      }
      i += 1;
    }
    return true;
  }

  // A whole number of digits only, as a page sends an item's index; -1 for anything else.
  public static func Index(text: String) -> Int32 {
    let length = StrLen(text);
    if length == 0 || length > 6 {
      return -1;
    }
    let i = 0;
    while i < length {
      if !StrContains("0123456789", StrMid(text, i, 1)) {
        return -1;
      }
      i += 1;
    }
    return StringToInt(text);
  }
}

// The cars' log lines, "[cars] …", at most 100 a session for each system that keeps one.
public class VantorelCarLog {
  private let lines: Int32;

  public func Line(text: String) {
    let net = GameInstance.GetNetworkGameSystem();
    if !IsDefined(net) || this.lines >= 100 {
      return;
    }
    this.lines += 1;
    net.Log("[cars] " + text);
  }
}
