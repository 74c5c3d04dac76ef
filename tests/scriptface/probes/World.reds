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

public abstract class VantorelInteriors {
  public static func TpFloor(game: GameInstance, line: String) -> String {
    Note("tpfloor " + line);
    return "Телепорт на x=1.0 y=2.0 z=3.0";
  }
}

public func VantorelQuietSweep(game: GameInstance) {
  Note("quiet sweep");
}
