module Vantorel.Vehicles

import Vantorel.World.VantorelMap

// A garage point: the player's home garage or a city car park (ids beginning "lot").
public class VantorelGaragePoint {
  public let id: String;
  public let name: String;
  public let position: Vector4;
  public let slots: Int32;
  // The player may use it.
  public let mine: Bool;
  public let lot: Bool;
  public let pin: NewMappinID;
  public let pinned: Bool;

  // A car park reaches farther than a garage's door.
  public func Radius() -> Float {
    return this.lot ? 12.0 : 6.0;
  }
}

// The points of "VEH|GARAGES~…" and their map pins.
public abstract class VantorelGaragePoints {
  // Records of fewer than 7 fields are skipped.
  public static func Parse(text: String) -> array<ref<VantorelGaragePoint>> {
    let points: array<ref<VantorelGaragePoint>>;
    let records = StrSplit(text, "~");
    let i = 1;
    while i < ArraySize(records) {
      let fields = StrSplit(records[i], "|");
      if ArraySize(fields) >= 7 {
        let point = new VantorelGaragePoint();
        point.id = fields[0];
        point.name = fields[1];
        point.position = new Vector4(StringToFloat(fields[2]), StringToFloat(fields[3]), StringToFloat(fields[4]), 1.0);
        point.slots = StringToInt(fields[5]);
        point.mine = Equals(fields[6], "1");
        point.lot = StrBeginsWith(point.id, "lot");
        ArrayPush(points, point);
      }
      i += 1;
    }
    return points;
  }

  // Own garages get a vehicle pin 1 m above the point; a car park already has its place's pin.
  public static func Pin(game: GameInstance, point: ref<VantorelGaragePoint>) {
    if !point.mine || point.lot {
      return;
    }
    let data: MappinData;
    data.mappinType = t"Mappins.QuestStaticMappinDefinition";
    data.variant = gamedataMappinVariant.VehicleVariant;
    data.active = true;
    data.visibleThroughWalls = false;
    let at = point.position;
    point.pin = VantorelMap.Pin(GameInstance.GetMappinSystem(game), data, new Vector4(at.X, at.Y, at.Z + 1.0, 1.0));
    point.pinned = true;
  }

  public static func Unpin(game: GameInstance, point: ref<VantorelGaragePoint>) {
    if point.pinned {
      VantorelMap.Unpin(GameInstance.GetMappinSystem(game), point.pin);
      point.pinned = false;
    }
  }

  // The nearest point marked mine whose radius (plus the extra) holds the position; null for none.
  public static func Nearest(points: array<ref<VantorelGaragePoint>>, at: Vector4, extra: Float) -> ref<VantorelGaragePoint> {
    let best: ref<VantorelGaragePoint>;
    let bestDistance = -1.0;
    for point in points {
      let distance = Vector4.Distance(point.position, at);
      if point.mine && distance <= point.Radius() + extra && (bestDistance < 0.0 || distance < bestDistance) {
        best = point;
        bestDistance = distance;
      }
    }
    return best;
  }
}
