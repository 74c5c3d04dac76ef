module Vantorel.World

// A record of the server's "PLACES" text: id, category, icon, x, y, z and name, then, only when all
// twelve fields are there, the colour, kind, zone type, radius and the polygon's corners ("x:y"
// pairs joined by ";").
public abstract class VantorelPlaceRecord {
  // Null for a record with fewer than 7 fields or a position that is no finite number.
  public static func Parse(record: String) -> ref<VantorelPlace> {
    let fields = StrSplit(record, "|");
    if ArraySize(fields) < 7 {
      return null;
    }
    let x = StringToFloat(fields[3]);
    let y = StringToFloat(fields[4]);
    let z = StringToFloat(fields[5]);
    if !VantorelNumbers.IsFinite(x) || !VantorelNumbers.IsFinite(y) || !VantorelNumbers.IsFinite(z) {
      return null;
    }
    let place = new VantorelPlace();
    place.id = StringToInt(fields[0]);
    place.category = fields[1];
    place.icon = StrLen(fields[2]) > 0 ? fields[2] : fields[1];
    place.pos = new Vector4(x, y, z, 1.0);
    place.name = fields[6];
    place.kind = "pin";
    if ArraySize(fields) >= 12 {
      place.color = fields[7];
      place.kind = fields[8];
      place.zoneType = fields[9];
      place.radius = VantorelNumbers.Finite(fields[10]);
      place.points = VantorelPlaceRecord.Points(fields[11]);
    }
    return place;
  }

  private static func Points(text: String) -> array<Vector2> {
    let points: array<Vector2>;
    for pair in StrSplit(text, ";") {
      let xy = StrSplit(pair, ":");
      if ArraySize(xy) == 2 {
        ArrayPush(points, new Vector2(VantorelNumbers.Finite(xy[0]), VantorelNumbers.Finite(xy[1])));
      }
    }
    return points;
  }
}
