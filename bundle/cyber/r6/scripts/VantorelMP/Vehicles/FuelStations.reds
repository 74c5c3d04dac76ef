module Vantorel.Vehicles

// A fuel station and the reach of its pumps.
public class VantorelFuelStation {
  public let id: String;
  public let name: String;
  public let position: Vector4;
  // Metres, 3 to 60.
  public let radius: Float;
}

public abstract class VantorelFuelStations {
  // "VEH|STATIONS|" + default radius + "~" + records of at least 5 fields, the radius optional.
  public static func Parse(text: String) -> array<ref<VantorelFuelStation>> {
    let stations: array<ref<VantorelFuelStation>>;
    let records = StrSplit(text, "~");
    let head = StrSplit(records[0], "|");
    let fallback = VantorelFuelStations.Radius(ArraySize(head) > 2 ? head[2] : "", 15.0);
    let i = 1;
    while i < ArraySize(records) {
      let fields = StrSplit(records[i], "|");
      if ArraySize(fields) >= 5 {
        let station = new VantorelFuelStation();
        station.id = fields[0];
        station.name = fields[1];
        station.position = new Vector4(StringToFloat(fields[2]), StringToFloat(fields[3]), StringToFloat(fields[4]), 1.0);
        station.radius = VantorelFuelStations.Radius(ArraySize(fields) > 5 ? fields[5] : "", fallback);
        ArrayPush(stations, station);
      }
      i += 1;
    }
    return stations;
  }

  // An empty or unreadable radius takes the fallback; every radius is held to 3 to 60 m.
  public static func Radius(text: String, fallback: Float) -> Float {
    let value = StrLen(text) > 0 ? StringToFloat(text) : fallback;
    if !(value > 0.0) {
      value = fallback;
    }
    return ClampF(value, 3.0, 60.0);
  }

  // The nearest station whose radius holds the position; null for none.
  public static func Containing(stations: array<ref<VantorelFuelStation>>, at: Vector4) -> ref<VantorelFuelStation> {
    let best: ref<VantorelFuelStation>;
    let bestDistance = -1.0;
    for station in stations {
      let distance = Vector4.Distance(station.position, at);
      if distance <= station.radius && (bestDistance < 0.0 || distance < bestDistance) {
        best = station;
        bestDistance = distance;
      }
    }
    return best;
  }
}
