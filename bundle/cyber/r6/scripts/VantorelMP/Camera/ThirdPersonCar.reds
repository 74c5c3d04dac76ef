module Vantorel.Camera

// The views in a car: our own view over the car (no double, the body shown), the passenger view
// through the game's third-person cameras, and the passenger-seat report to the plug-in.

@addMethod(VantorelThirdPersonSystem)
private func TickCarView(player: ref<PlayerPuppet>) {
  if !IsDefined(GetMountedVehicle(player)) {
    this.carWanted = false;
  }
  if !this.carWanted {
    this.LeaveCarView(player);
    return;
  }
  if !this.carApplied {
    if IsDefined(this.tppDouble) {
      this.tppDouble.Remove();
      this.tppDouble = null;
    }
    VantorelOwnMeshes.ShowAll(player);
    this.Apply(player);
    this.carApplied = true;
    this.CarHeadTick();
  }
  this.Place(player);
}

// Out of the seat third person on foot keeps the camera and makes its double; else the view
// goes back to first person.
@addMethod(VantorelThirdPersonSystem)
private func LeaveCarView(player: ref<PlayerPuppet>) {
  if !this.carApplied {
    return;
  }
  this.carApplied = false;
  if !this.enabled || IsDefined(GetMountedVehicle(player)) {
    this.Restore();
  }
  this.CarHeadTick();
}

@addMethod(VantorelThirdPersonSystem)
private func SetPassengerView(player: ref<PlayerPuppet>, on: Bool) {
  this.passengerOn = on;
  if on {
    let tpp = this.PassengerCamera(player);
    if IsDefined(tpp) {
      tpp.Activate(0.5);
    }
  } else {
    player.GetFPPCameraComponent().Activate(0.5);
  }
  this.SetRepresentation(player, on);
  this.Log("passenger view " + (on ? "on" : "off"));
  this.CarHeadTick();
}

// The vehicle's own third-person camera, else the player's.
@addMethod(VantorelThirdPersonSystem)
private func PassengerCamera(player: ref<PlayerPuppet>) -> ref<CameraComponent> {
  let vehicle = GetMountedVehicle(player);
  let camera: ref<CameraComponent>;
  if IsDefined(vehicle) {
    camera = vehicle.FindComponentByName(n"vehicleTPPCamera") as CameraComponent;
  }
  if !IsDefined(camera) {
    camera = player.FindComponentByName(n"vehicleTPPCamera") as CameraComponent;
  }
  if !IsDefined(camera) {
    camera = player.FindComponentByName(n"tppCamera") as CameraComponent;
  }
  return camera;
}

@addMethod(VantorelThirdPersonSystem)
private func TickPassengerView(player: ref<PlayerPuppet>) {
  if !this.InPassengerSeat(player) {
    this.SetPassengerView(player, false);
  }
}

// The plug-in hears of a change only.
@addMethod(VantorelThirdPersonSystem)
private func CheckPassengerSeat(player: ref<PlayerPuppet>) {
  let seated = this.InPassengerSeat(player);
  if seated == this.passengerSeated {
    return;
  }
  this.passengerSeated = seated;
  let net = GameInstance.GetNetworkGameSystem();
  if IsDefined(net) {
    net.PassengerCameraSeat(seated);
  }
}

@addMethod(VantorelThirdPersonSystem)
private func InPassengerSeat(player: ref<PlayerPuppet>) -> Bool {
  let passenger = Cast<Int32>(EnumInt(gamePSMVehicle.Passenger));
  return IsDefined(GetMountedVehicle(player)) && VantorelThirdPersonSystem.VehicleState(this.GetGameInstance()) == passenger;
}

// Seated with a view that shows the body from outside: ours, the passenger view, or the car's
// own outside camera.
@addMethod(VantorelThirdPersonSystem)
private func ShowsBodyInCar(player: ref<PlayerPuppet>) -> Bool {
  let vehicle = GetMountedVehicle(player);
  if !IsDefined(vehicle) {
    return false;
  }
  if this.carWanted || this.carApplied || this.passengerOn {
    return true;
  }
  let manager = vehicle.GetCameraManager();
  return IsDefined(manager) && !Equals(manager.GetActivePerspective(), vehicleCameraPerspective.FPP);
}
