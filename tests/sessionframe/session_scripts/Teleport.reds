module Vantorel.World

// The teleport seam played by the game's own teleport, so that the player really moves.
public abstract class VantorelTeleport {
  public static func InVehicle(game: GameInstance) -> Bool {
    let player = GetPlayer(game);
    return IsDefined(player) && VehicleComponent.IsMountedToVehicle(game, player);
  }

  public static func Unmount(game: GameInstance) {}

  public static func Go(game: GameInstance, position: Vector4, angles: EulerAngles) {
    GameInstance.GetTeleportationFacility(game).Teleport(GetPlayer(game), position, angles);
  }
}
