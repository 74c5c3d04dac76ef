module Vantorel.Jobs

import Vantorel.Rp.VantorelRpScreen
import Vantorel.WebUI.VantorelJson

// What the server says of the local player while down: "DOWNED|left|medics|call|medic|dist|killer|reported".
public class VantorelDeathInfo {
  // Seconds until the hospital respawn is allowed.
  public let left: Int32;
  public let medics: Int32;
  // 0 no call, 1 call sent, 2 a medic accepted.
  public let call: Int32;
  public let medic: String;
  // Metres; -1 when unknown.
  public let dist: Int32;
  // Empty for a death by the world.
  public let killer: String;
  public let reported: Bool;

  // The fields after the kind, padded with empty ones when fewer came.
  public static func FromFields(fields: array<String>) -> ref<VantorelDeathInfo> {
    while ArraySize(fields) < 8 {
      ArrayPush(fields, "");
    }
    let info = new VantorelDeathInfo();
    info.left = StringToInt(fields[1]);
    info.medics = StringToInt(fields[2]);
    info.call = StringToInt(fields[3]);
    info.medic = fields[4];
    info.dist = StrLen(fields[5]) == 0 ? -1 : StringToInt(fields[5]);
    info.killer = fields[6];
    info.reported = Equals(fields[7], "1");
    return info;
  }

  // The page's "death:update".
  public func Json() -> String {
    let controls = VantorelJson.HasControls(this.medic + this.killer);
    return "{\"left\":" + IntToString(this.left)
      + ",\"medics\":" + IntToString(this.medics)
      + ",\"call\":" + IntToString(this.call)
      + ",\"medic\":" + VantorelJson.QuoteChecked(this.medic, controls)
      + ",\"dist\":" + IntToString(this.dist)
      + ",\"killer\":" + VantorelJson.QuoteChecked(this.killer, controls)
      + ",\"reported\":" + (this.reported ? "true" : "false") + "}";
  }

  // mm:ss of the seconds left, as the ink screen's respawn note shows them.
  public static func Clock(seconds: Int32) -> String {
    let rest = Max(seconds, 0);
    return VantorelRpScreen.TwoDigits(rest / 60) + ":" + VantorelRpScreen.TwoDigits(rest % 60);
  }
}
