module Vantorel.World

// The static floor under a point: geometry from 1 m above it to 3 m below it.
public func VantorelStaticFloorBelow(game: GameInstance, point: Vector4) -> TraceResult {
  let from = new Vector4(point.X, point.Y, point.Z + 1.0, 1.0);
  let to = new Vector4(point.X, point.Y, point.Z - 3.0, 1.0);
  return GameInstance.GetSpatialQueriesSystem(game).SyncRaycastByCollisionGroup(from, to, n"Static");
}
