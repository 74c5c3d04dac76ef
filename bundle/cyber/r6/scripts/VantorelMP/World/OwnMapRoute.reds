module Vantorel.World

import Vantorel.WebUI.VantorelJson

// The route picked on the own map: a point with an optional height, and the place it leads to
// (0 for a point of no place). `changed` until the map's close hands it to the game.
public class VantorelOwnMapRoute {
  public let present: Bool;
  public let changed: Bool;
  public let name: String;
  public let placeId: Int32;
  public let x: Float;
  public let y: Float;
  public let z: Float;
  public let zKnown: Bool;

  // "x|y|z|place id|name", z empty when unknown; null for a payload that is no such route, so a
  // broken one cannot send the GPS to the world's origin.
  public static func Parse(payload: String) -> ref<VantorelOwnMapRoute> {
    let fields = StrSplit(payload, "|");
    if ArraySize(fields) < 5 {
      return null;
    }
    let zKnown = StrLen(fields[2]) > 0;
    if !VantorelNumbers.IsNumber(fields[0]) || !VantorelNumbers.IsNumber(fields[1]) || (zKnown && !VantorelNumbers.IsNumber(fields[2]))
      || !VantorelOwnMapRoute.IsWhole(fields[3]) {
      return null;
    }
    let route = new VantorelOwnMapRoute();
    route.present = true;
    route.changed = true;
    route.x = StringToFloat(fields[0]);
    route.y = StringToFloat(fields[1]);
    route.zKnown = zKnown;
    route.z = zKnown ? StringToFloat(fields[2]) : 0.0;
    route.placeId = StringToInt(fields[3]);
    route.name = fields[4];
    return route;
  }

  // What the page is told on opening: {"key":"saved","name","x","y"}, or null without a route.
  public func Json() -> String {
    if !this.present {
      return "null";
    }
    return "{\"key\":\"saved\",\"name\":" + VantorelJson.Quote(this.name) + ",\"x\":" + FloatToStringPrec(this.x, 1) + ",\"y\":"
      + FloatToStringPrec(this.y, 1) + "}";
  }

  // An optional "-" and digits only.
  private static func IsWhole(text: String) -> Bool {
    return VantorelNumbers.IsNumber(text) && !StrContains(text, ".");
  }
}
