module Vantorel.Characters

import Vantorel.Camera.VantorelThirdPersonSystem
import Vantorel.Network.Managers.NetworkGameSystem
import Vantorel.Rp.VantorelRpScreen

// With the plug-in's avatar bench on, the player's own full-body model is shown from the front
// after the hidden look pass, to compare it with the copies that others see.

// The preview camera's numbers for the player's own model.
public abstract class VantorelBenchView {
  public static func Camera() -> ref<VantorelPreviewCamera> {
    let camera = new VantorelPreviewCamera();
    camera.distance = 1.4;
    camera.height = 0.05;
    camera.pitch = 25.0;
    return camera;
  }
}

@addMethod(VantorelCharacterSystem)
private func ArmBenchView() {
  let net = GameInstance.GetNetworkGameSystem();
  if IsDefined(net) && net.AvatarBench() {
    this.Schedule(n"benchview", 3.0);
  }
}

@addMethod(VantorelCharacterSystem)
private func ShowBenchView() {
  let game = this.GetGameInstance();
  let player = GetPlayer(game);
  let camera = IsDefined(player) ? player.GetFPPCameraComponent() : null;
  if !IsDefined(camera) {
    return;
  }
  let views = VantorelThirdPersonSystem.Get(game);
  if IsDefined(views) {
    views.SetRepresentation(player, true);
  }
  camera.SetLocalPosition(new Vector4(0.0, 0.0, 0.0, 0.0));
  camera.SetLocalOrientation(new Quaternion(0.0, 0.0, 0.0, 1.0));
  let parent: Transform;
  if !GameInstance.GetCameraSystem(game).GetActiveCameraWorldTransform(parent) {
    return;
  }
  let local = VantorelBenchView.Camera().Local(parent, player.GetWorldPosition(), VantorelRpScreen.Yaw(player));
  camera.SetLocalPosition(local.position);
  camera.SetLocalOrientation(local.orientation);
  this.Log("avatar bench: the own model shown from the front");
}
