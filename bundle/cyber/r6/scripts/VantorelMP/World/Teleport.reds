module Vantorel.World

// Every move of the local player between places goes through here. The feature itself is still
// to come: until then its calls do nothing.
public abstract class VantorelTeleport {
  // Takes the local player out of the vehicle it sits in.
  public static func Unmount(game: GameInstance) {}
  // Moves the local player there, facing that way.
  public static func Go(game: GameInstance, position: Vector4, angles: EulerAngles) {}
}
