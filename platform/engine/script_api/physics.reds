// The world's physics as the scripts query it: rays and overlap boxes by collision group, and
// game effects started at a point.

public native struct TraceResult {
  native let position: Vector4;
  native let hit: Bool;
}

public native class SpatialQueriesSystem extends IGameSystem {
  public final native func SyncRaycastByCollisionGroup(from: Vector4, to: Vector4, collisionGroup: CName) -> TraceResult;
  // Whether anything of the collision group overlaps the box (centre, half-extents, orientation).
  public final native func Overlap(centre: Vector4, halfExtents: Vector4, orientation: EulerAngles, collisionGroup: CName) -> Bool;
}

public native class TeleportationFacility extends IGameSystem {
  public final native func Teleport(objectToTeleport: ref<GameObject>, position: Vector4, orientation: EulerAngles);
}

public native class EffectSystem extends IGameSystem {
  // Runs a static effect at the position with the radius; false when it could not start.
  public final native func RunStaticEffect(effectTag: CName, position: Vector4, radius: Float) -> Bool;
}

public native class GameObjectEffectHelper extends IScriptable {
  public static native func StartEffectEvent(self: ref<GameObject>, effectEventName: CName);
}

public native class GameObjectAudio extends IScriptable {
  public static native func PlaySound(self: ref<GameObject>, eventName: CName);
}
