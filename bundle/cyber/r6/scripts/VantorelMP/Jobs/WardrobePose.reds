module Vantorel.Jobs

import Vantorel.Camera.VantorelThirdPersonSystem
import Vantorel.Rp.VantorelRpScreen

// The camera while the wardrobe is open: third person, facing the player. Third person that was
// switched on here goes off again at the end; one the player had on stays.
public class VantorelWardrobePose {
  private let forced: Bool;
  private let posed: Bool;

  // Not in a vehicle, whose camera is the vehicle's.
  public func Start(game: GameInstance) {
    let player = GetPlayer(game);
    let camera = VantorelThirdPersonSystem.Get(game);
    if !IsDefined(player) || !IsDefined(camera) || IsDefined(GetMountedVehicle(player)) {
      return;
    }
    if !camera.IsEnabled() {
      camera.Enable();
      this.forced = true;
    }
    camera.SetPoseView(true, VantorelRpScreen.Yaw(player) + 180.0);
    this.posed = true;
  }

  public func End(game: GameInstance) {
    let camera = VantorelThirdPersonSystem.Get(game);
    if IsDefined(camera) && this.posed {
      camera.SetPoseView(false, 0.0);
    }
    if IsDefined(camera) && this.forced {
      camera.Disable("wardrobe closed");
    }
    this.posed = false;
    this.forced = false;
  }
}
