module Vantorel.Vehicles

import Vantorel.Rp.VantorelRpSystem
import Vantorel.WebUI.VantorelJson

// The station window's texts for the fuel page, and what its "fuel:buy" may ask.
public class VantorelFuelMenu {
  public let netId: String;
  // The fuel kinds offered, by id.
  public let kinds: array<String>;
  public let json: String;

  // "VEH|FUELMENU|…": null for a head of fewer than 9 fields; kinds of fewer than 3 are skipped.
  public static func Parse(text: String, cars: ref<VantorelVehicleSystem>) -> ref<VantorelFuelMenu> {
    let records = StrSplit(text, "~");
    let head = StrSplit(records[0], "|");
    if ArraySize(head) < 9 {
      return null;
    }
    let menu = new VantorelFuelMenu();
    menu.netId = head[2];
    let kinds = "";
    let i = 1;
    while i < ArraySize(records) {
      let fields = StrSplit(records[i], "|");
      if ArraySize(fields) >= 3 {
        ArrayPush(menu.kinds, fields[0]);
        let note = ArraySize(fields) > 3 ? VantorelFuelMenu.Dash(fields[3]) : "";
        kinds += (StrLen(kinds) > 0 ? "," : "") + "{\"id\":" + VantorelJson.Quote(fields[0]) + ",\"name\":" + VantorelJson.Quote(fields[1])
          + ",\"price\":" + VantorelFuelMenu.Number(fields[2], 2) + ",\"note\":" + VantorelJson.Quote(note) + "}";
      }
      i += 1;
    }
    menu.json = "{\"station\":" + VantorelJson.Quote(head[3]) + ",\"car\":" + VantorelJson.Quote(cars.CarName(head[4]))
      + ",\"plate\":" + VantorelJson.Quote(VantorelFuelMenu.Dash(head[5])) + ",\"percent\":" + VantorelFuelMenu.Number(head[6], 1)
      + ",\"tank\":" + VantorelFuelMenu.Number(head[7], 0) + ",\"need\":" + VantorelJson.Quote(head[8]) + ",\"kinds\":[" + kinds + "]"
      + VantorelFuelMenu.Wallet(cars.GetGameInstance()) + "}";
    return menu;
  }

  // The fields of "VEH|FUELDONE|" + net id + "|" + percent + "|" + litres + "|" + cost.
  public static func DoneJson(fields: array<String>, game: GameInstance) -> String {
    return "{\"percent\":" + VantorelFuelMenu.Number(fields[3], 1) + ",\"liters\":" + VantorelFuelMenu.Number(fields[4], 1)
      + ",\"cost\":" + IntToString(VantorelRpSystem.ParseMoney(fields[5])) + VantorelFuelMenu.Wallet(game) + "}";
  }

  public static func MessageJson(text: String) -> String {
    return "{\"text\":" + VantorelJson.Quote(text) + "}";
  }

  // "litres|cash or bank|kind" as the refuel command; "" when any part is not what the window offers.
  public func BuyCommand(payload: String) -> String {
    let parts = StrSplit(payload, "|");
    if ArraySize(parts) != 3 || !VantorelFuelMenu.IsAmount(parts[0]) || !ArrayContains(this.kinds, parts[2]) || !VantorelCarChecks.IsName(parts[2]) {
      return "";
    }
    if !Equals(parts[1], "cash") && !Equals(parts[1], "bank") {
      return "";
    }
    let tenths = RoundF(StringToFloat(parts[0]) * 10.0);
    if tenths <= 0 {
      return "";
    }
    return "/refuel " + FloatToStringPrec(Cast<Float>(tenths) / 10.0, 1) + " " + parts[1] + " " + parts[2];
  }

  // Digits with at most one point, as a page writes a number of litres: always finite.
  private static func IsAmount(text: String) -> Bool {
    let length = StrLen(text);
    if length == 0 || length > 8 {
      return false;
    }
    let points = 0;
    let i = 0;
    while i < length {
      let letter = StrMid(text, i, 1);
      if Equals(letter, ".") {
        points += 1;
      } else {
        if !StrContains("0123456789", letter) {
          return false;
        }
      }
      i += 1;
    }
    return points <= 1 && length > points;
  }

  // A server number as a JSON number; 0 for what is no finite number.
  private static func Number(text: String, decimals: Int32) -> String {
    let value = StringToFloat(text);
    if !(value > -1000000000.0 && value < 1000000000.0) {
      value = 0.0;
    }
    return decimals > 0 ? FloatToStringPrec(value, decimals) : IntToString(RoundF(value));
  }

  // The server writes "-" for an empty text.
  private static func Dash(text: String) -> String {
    return Equals(text, "-") ? "" : text;
  }

  // The money members when the role-play core knows the money.
  private static func Wallet(game: GameInstance) -> String {
    let rp = VantorelRpSystem.Get(game);
    if !IsDefined(rp) || !rp.HasMoney() {
      return "";
    }
    return ",\"cash\":" + IntToString(rp.GetCash()) + ",\"bank\":" + IntToString(rp.GetBank());
  }
}
