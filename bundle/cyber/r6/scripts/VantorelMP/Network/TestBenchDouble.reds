module Vantorel.Network.Managers

import Vantorel.Camera.VantorelThirdPersonSystem
import Vantorel.Rp.VantorelRpScreen

// The bench's commands for the third-person camera and the local double.
@addMethod(VantorelTestBench)
private func RunDouble(player: ref<PlayerPuppet>, command: String, fields: array<String>, value: Float) {
  let camera = VantorelThirdPersonSystem.Get(this.GetGameInstance());
  if !IsDefined(camera) {
    this.Log(command + ": no third-person camera");
    return;
  }
  switch command {
    case "tpp":
      camera.Toggle();
      break;
    case "shot":
      this.Shoot(camera.Double());
      break;
    case "seat":
      camera.BenchSeat(value > 0.5);
      break;
    case "view":
      // Above 900 degrees the fixed side is given up.
      if value > 900.0 {
        camera.SetPoseView(false, 0.0);
      } else {
        camera.SetPoseView(true, VantorelRpScreen.Yaw(player) + value);
      }
      break;
    case "crouch":
      this.crouch = value > 0.5;
      break;
    case "hold":
      this.hold = VantorelTestBench.Field(fields, 2);
      break;
    case "wrap":
      this.Wrap(camera.Double(), VantorelTestBench.Field(fields, 2), VantorelTestBench.Number(fields, 3, 0.0));
      break;
  }
}

@addMethod(VantorelTestBench)
private func Shoot(double: ref<ScriptedPuppet>) {
  let net = GameInstance.GetNetworkGameSystem();
  if !IsDefined(double) || !IsDefined(net) {
    this.Log("shot: no double");
    return;
  }
  net.RemoteShoot(double);
}

@addMethod(VantorelTestBench)
private func Wrap(double: ref<ScriptedPuppet>, wrapper: String, weight: Float) {
  let anim = IsDefined(double) ? double.GetAnimationControllerComponent() : null;
  if !IsDefined(anim) {
    this.Log("wrap: no double");
    return;
  }
  if StrLen(wrapper) == 0 {
    this.Log("wrap: no wrapper named");
    return;
  }
  anim.SetAnimWrapperWeight(StringToName(wrapper), weight);
}
