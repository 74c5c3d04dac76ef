module Vantorel.World

// The teleport seam as a test probe: noted, and carried out on the player too with the knob
// "probe.teleport.moves" on.
public abstract class VantorelTeleport {
  public static func InVehicle(game: GameInstance) -> Bool {
    let player = GetPlayer(game);
    return IsDefined(player) && VehicleComponent.IsMountedToVehicle(game, player);
  }

  public static func Unmount(game: GameInstance) {
    Note("unmount");
  }

  public static func Go(game: GameInstance, position: Vector4, angles: EulerAngles) {
    Note("teleport " + FloatToStringPrec(position.X, 2) + " " + FloatToStringPrec(position.Y, 2) + " " + FloatToStringPrec(position.Z, 2) + " yaw " + FloatToStringPrec(angles.Yaw, 2));
    let net = GameInstance.GetNetworkGameSystem();
    let player = GetPlayer(game);
    if IsDefined(net) && IsDefined(player) && net.ConfigNumber("probe.teleport.moves", 0.0) > 0.5 {
      GameInstance.GetTeleportationFacility(game).Teleport(player, position, angles);
    }
  }
}
