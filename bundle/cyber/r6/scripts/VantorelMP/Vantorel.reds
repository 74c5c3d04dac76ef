// Outside any module: the plug-in's switch and its screenshot natives, and the small helpers
// that every module shares.

// True when the game was started into a server session; every hook tests it first.
public static native func VantorelMP_IsActive() -> Bool;
public static native func VantorelShot_Request(label: String);
public static native func VantorelShot_Series(interval: Float, label: String);

// Whether the id names an entity (the empty id does not).
public func VantorelIdSet(id: EntityID) -> Bool {
  let none: EntityID;
  return !Equals(id, none);
}

public func VantorelDistance(a: Vector4, b: Vector4) -> Float {
  let x = a.X - b.X;
  let y = a.Y - b.Y;
  let z = a.Z - b.Z;
  return SqrtF(x * x + y * y + z * z);
}
