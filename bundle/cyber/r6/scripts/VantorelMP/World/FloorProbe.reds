module Vantorel.World

// What the rays find around a point, from 1 m above it against static geometry: the floor down to
// 3 m below, the ceiling up to 6 m above, and walls within 10 m in 8 directions 45 degrees apart.
// Distances are from the rays' start; -1 where nothing was hit.
public class VantorelFloorProbe {
  public let floor: Float;
  public let ceiling: Float;
  public let walls: array<Float>;

  public static func Run(game: GameInstance, point: Vector4) -> ref<VantorelFloorProbe> {
    let probe = new VantorelFloorProbe();
    let from = new Vector4(point.X, point.Y, point.Z + 1.0, 1.0);
    probe.floor = VantorelFloorProbe.Ray(game, from, new Vector4(point.X, point.Y, point.Z - 3.0, 1.0));
    probe.ceiling = VantorelFloorProbe.Ray(game, from, new Vector4(point.X, point.Y, point.Z + 6.0, 1.0));
    let i = 0;
    while i < 8 {
      let angle = Deg2Rad(45.0 * Cast<Float>(i));
      let to = new Vector4(from.X + 10.0 * CosF(angle), from.Y + 10.0 * SinF(angle), from.Z, 1.0);
      ArrayPush(probe.walls, VantorelFloorProbe.Ray(game, from, to));
      i += 1;
    }
    return probe;
  }

  // Floor and ceiling found and at least 3 walls.
  public func IsInterior() -> Bool {
    return this.floor >= 0.0 && this.ceiling >= 0.0 && this.WallCount() >= 3;
  }

  public func WallCount() -> Int32 {
    let count = 0;
    for wall in this.walls {
      if wall >= 0.0 {
        count += 1;
      }
    }
    return count;
  }

  // "floor=F|ceiling=C|walls=N[d,...]|INTERIOR" (or "empty").
  public func Text() -> String {
    let walls = "";
    for wall in this.walls {
      walls += (StrLen(walls) > 0 ? "," : "") + (wall >= 0.0 ? FloatToStringPrec(wall, 1) : "-");
    }
    return "floor=" + VantorelFloorProbe.Found(this.floor) + "|ceiling=" + VantorelFloorProbe.Found(this.ceiling)
      + "|walls=" + IntToString(this.WallCount()) + "[" + walls + "]|" + (this.IsInterior() ? "INTERIOR" : "empty");
  }

  public static func PositionText(position: Vector4) -> String {
    return FloatToStringPrec(position.X, 2) + "," + FloatToStringPrec(position.Y, 2) + "," + FloatToStringPrec(position.Z, 2);
  }

  // Floor and ceiling are told less the 1 m that the rays start above the point.
  private static func Found(distance: Float) -> String {
    return distance >= 0.0 ? FloatToStringPrec(distance - 1.0, 2) : "no";
  }

  // The distance to the first static hit along the ray; -1 for none.
  private static func Ray(game: GameInstance, from: Vector4, to: Vector4) -> Float {
    let hit = GameInstance.GetSpatialQueriesSystem(game).SyncRaycastByCollisionGroup(from, to, n"Static");
    return hit.hit ? Vector4.Distance(from, hit.position) : -1.0;
  }
}
