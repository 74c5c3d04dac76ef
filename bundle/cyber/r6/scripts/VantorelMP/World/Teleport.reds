module Vantorel.World

// Every move of the local player between places goes through here: out of a vehicle first, as a
// teleport of a seated player would drag the seat along.
public abstract class VantorelTeleport {
  public static func InVehicle(game: GameInstance) -> Bool {
    let player = GetPlayer(game);
    return IsDefined(player) && VehicleComponent.IsMountedToVehicle(game, player);
  }

  // Takes the local player out of the vehicle it sits in, with no exit animation.
  public static func Unmount(game: GameInstance) {
    let player = GetPlayer(game);
    if !IsDefined(player) {
      return;
    }
    let request = new UnmountingRequest();
    request.childId = player.GetEntityID();
    request.isInstant = true;
    GameInstance.GetMountingFacility(game).Unmount(request);
  }

  // Moves the local player there, facing that way; from a vehicle once the seat is left, waiting
  // no longer than 15 checks 0.1 s apart.
  public static func Go(game: GameInstance, position: Vector4, angles: EulerAngles) {
    if !VantorelTeleport.InVehicle(game) {
      VantorelTeleport.Now(game, position, angles);
      return;
    }
    VantorelTeleport.Unmount(game);
    let wait = new VantorelTeleportWait();
    wait.game = game;
    wait.position = position;
    wait.angles = angles;
    wait.Later();
  }

  public static func Now(game: GameInstance, position: Vector4, angles: EulerAngles) {
    let player = GetPlayer(game);
    if IsDefined(player) {
      GameInstance.GetTeleportationFacility(game).Teleport(player, position, angles);
    }
  }
}

public class VantorelTeleportWait extends DelayCallback {
  public let game: GameInstance;
  public let position: Vector4;
  public let angles: EulerAngles;
  public let checks: Int32;

  public func Later() {
    GameInstance.GetDelaySystem(this.game).DelayCallback(this, 0.1, false);
  }

  public func Call() {
    this.checks += 1;
    if VantorelTeleport.InVehicle(this.game) {
      if this.checks < 15 {
        this.Later();
        return;
      }
      VantorelWorldLog("[teleport] the seat is still held after " + IntToString(this.checks) + " checks, teleporting anyway");
    }
    VantorelTeleport.Now(this.game, this.position, this.angles);
  }
}
