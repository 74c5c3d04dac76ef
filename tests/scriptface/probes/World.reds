module Vantorel.World

// The world's seams as test probes.
public abstract class VantorelTeleport {
  public static func Unmount(game: GameInstance) {
    Note("unmount");
  }
}

public func VantorelQuietSweep(game: GameInstance) {
  Note("quiet sweep");
}
