module Vantorel.Camera

import Vantorel.Vehicles.VantorelVehicleSystem

// Every 5 s from the inventory tick, only with third person fully off: meshes hidden for a
// double are shown again, and a first-person camera that some view left moved goes back to its
// rest, except where a screen, the showroom, a car or the avatar bench moves it on purpose.

@addMethod(VantorelThirdPersonSystem)
private func Guard(player: ref<PlayerPuppet>) {
  if this.enabled || this.applied || this.carWanted || this.passengerOn {
    return;
  }
  if VantorelOwnMeshes.AnyHidden(player) {
    VantorelOwnMeshes.ShowAll(player);
    this.Log("guard: own meshes shown again");
  }
  if this.CameraMovedOnPurpose(player) {
    return;
  }
  let camera = player.GetFPPCameraComponent();
  if !IsDefined(camera) {
    return;
  }
  let rest = camera.GetInitialPosition();
  if Vector4.Distance(camera.GetLocalPosition(), rest) > 0.02 {
    camera.SetLocalPosition(rest);
    this.Log("guard: first-person camera was off its rest, reset");
  }
}

@addMethod(VantorelThirdPersonSystem)
private func CameraMovedOnPurpose(player: ref<PlayerPuppet>) -> Bool {
  let game = this.GetGameInstance();
  if VantorelThirdPersonSystem.OnCharacterScreen(game) || IsDefined(GetMountedVehicle(player)) {
    return true;
  }
  let vehicles = VantorelVehicleSystem.Get(game);
  if IsDefined(vehicles) && vehicles.IsInShowroom() {
    return true;
  }
  let net = GameInstance.GetNetworkGameSystem();
  return IsDefined(net) && net.AvatarBench();
}
