module Vantorel.World

// The world's seams as test probes.
public abstract class VantorelTeleport {
  public static func Unmount(game: GameInstance) {
    Note("unmount");
  }

  public static func Go(game: GameInstance, position: Vector4, angles: EulerAngles) {
    Note("teleport " + FloatToStringPrec(position.X, 2) + " " + FloatToStringPrec(position.Y, 2) + " " + FloatToStringPrec(position.Z, 2) + " yaw " + FloatToStringPrec(angles.Yaw, 2));
  }
}

public func VantorelQuietSweep(game: GameInstance) {
  Note("quiet sweep");
}
