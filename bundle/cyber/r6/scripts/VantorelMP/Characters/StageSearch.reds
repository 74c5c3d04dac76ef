module Vantorel.Characters

// Where on a stage point the player can stand: ground under it, an open street (a free spot
// under the sky) or a preview spot (an open spot with a free line for the figure ahead). The
// searches walk square rings of 3 m cells outward from the point.

// A place found by a search: where to stand and which way to face.
public class VantorelStageSpot {
  public let position: Vector4;
  public let heading: Float;
}

// Ground under a point: static geometry from 2 m above it to 6 m below it.
@addMethod(VantorelStage)
public static func HasGround(game: GameInstance, point: Vector4) -> Bool {
  return VantorelStage.Hits(game, VantorelStage.Lifted(point, 2.0), VantorelStage.Lifted(point, -6.0));
}

// A point the stage may stay on: one with ground under it, or the last of its list, which is kept
// whatever the checks say.
@addMethod(VantorelStage)
public static func Usable(game: GameInstance, vista: Bool, index: Int32) -> Bool {
  return VantorelStage.IsLast(index) || VantorelStage.HasGround(game, VantorelStage.Point(vista, index));
}

// Ground below, open sky above and nothing within 1.5 m on the four sides at chest height.
@addMethod(VantorelStage)
public static func IsOpenStreet(game: GameInstance, point: Vector4) -> Bool {
  if !VantorelStage.Hits(game, VantorelStage.Lifted(point, 1.0), VantorelStage.Lifted(point, -4.0)) {
    return false;
  }
  if VantorelStage.Hits(game, VantorelStage.Lifted(point, 1.8), VantorelStage.Lifted(point, 32.0)) {
    return false;
  }
  let chest = VantorelStage.Lifted(point, 1.2);
  let sides: array<Vector4> = [new Vector4(1.5, 0.0, 0.0, 0.0), new Vector4(-1.5, 0.0, 0.0, 0.0), new Vector4(0.0, 1.5, 0.0, 0.0),
    new Vector4(0.0, -1.5, 0.0, 0.0)];
  for side in sides {
    if VantorelStage.Hits(game, chest, new Vector4(chest.X + side.X, chest.Y + side.Y, chest.Z, 1.0)) {
      return false;
    }
  }
  return true;
}

// The first open street cell around the point within 15 rings (45 m), facing the skyline.
@addMethod(VantorelStage)
public static func FindOpenStreet(game: GameInstance, base: Vector4) -> ref<VantorelStageSpot> {
  let ring = 0;
  while ring <= 15 {
    for cell in VantorelStage.RingCells(base, ring) {
      if VantorelStage.IsOpenStreet(game, cell) {
        return VantorelStage.SpotAt(cell, VantorelStage.HeadingTo(cell, VantorelStage.LookTarget()));
      }
    }
    ring += 1;
  }
  return null;
}

// The first open cell within 20 rings (60 m) with a free line ahead, and the first of its 16
// headings (0, 22.5, ... 337.5) that has it.
@addMethod(VantorelStage)
public static func FindPreviewSpot(game: GameInstance, base: Vector4) -> ref<VantorelStageSpot> {
  let ring = 0;
  while ring <= 20 {
    for cell in VantorelStage.RingCells(base, ring) {
      if VantorelStage.IsOpenStreet(game, cell) {
        let step = VantorelStage.FirstFreeStep(game, cell, 0.0);
        if step >= 0 {
          return VantorelStage.SpotAt(cell, 22.5 * Cast<Float>(step));
        }
      }
    }
    ring += 1;
  }
  return null;
}

// The first of the 16 steps of 22.5 degrees from the heading whose figure line is free; -1 when
// none is.
@addMethod(VantorelStage)
public static func FirstFreeStep(game: GameInstance, feet: Vector4, heading: Float) -> Int32 {
  let step = 0;
  while step < 16 {
    if VantorelStage.IsLineFree(game, feet, heading + 22.5 * Cast<Float>(step)) {
      return step;
    }
    step += 1;
  }
  return -1;
}

// 6.5 m along the heading from the feet, free of static geometry at knee, waist and head height.
@addMethod(VantorelStage)
public static func IsLineFree(game: GameInstance, feet: Vector4, heading: Float) -> Bool {
  let forward = VantorelStage.Forward(heading);
  for height in [0.4, 1.1, 1.8] {
    let from = VantorelStage.Lifted(feet, height);
    let to = new Vector4(from.X + forward.X * 6.5, from.Y + forward.Y * 6.5, from.Z, 1.0);
    if VantorelStage.Hits(game, from, to) {
      return false;
    }
  }
  return true;
}

// The cells of a square ring of 3 m cells: those with |i| or |j| equal to the ring, i (along X)
// outside and j (along Y) inside, each from -ring to ring.
@addMethod(VantorelStage)
public static func RingCells(base: Vector4, ring: Int32) -> array<Vector4> {
  let cells: array<Vector4>;
  let i = -ring;
  while i <= ring {
    let j = -ring;
    while j <= ring {
      if Abs(i) == ring || Abs(j) == ring {
        ArrayPush(cells, new Vector4(base.X + 3.0 * Cast<Float>(i), base.Y + 3.0 * Cast<Float>(j), base.Z, 1.0));
      }
      j += 1;
    }
    i += 1;
  }
  return cells;
}

// A found cell is stood on 0.2 m above the base height.
@addMethod(VantorelStage)
private static func SpotAt(cell: Vector4, heading: Float) -> ref<VantorelStageSpot> {
  let spot = new VantorelStageSpot();
  spot.position = VantorelStage.Lifted(cell, 0.2);
  spot.heading = heading;
  return spot;
}

@addMethod(VantorelStage)
public static func Lifted(point: Vector4, up: Float) -> Vector4 {
  return new Vector4(point.X, point.Y, point.Z + up, 1.0);
}

@addMethod(VantorelStage)
public static func Hits(game: GameInstance, from: Vector4, to: Vector4) -> Bool {
  return GameInstance.GetSpatialQueriesSystem(game).SyncRaycastByCollisionGroup(from, to, n"Static").hit;
}
