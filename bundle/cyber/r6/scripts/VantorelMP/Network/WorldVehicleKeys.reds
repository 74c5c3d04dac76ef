module Vantorel.Network.Managers

import Vantorel.Camera.VantorelThirdPersonSystem
import Vantorel.Rp.VantorelRpSystem
import Vantorel.WebUI.VantorelUI_IsFocused

// The keys of a seated player: F5 cycles the passenger camera, Q lets the game switch it and
// cycles it when the game did not, J asks the server for a passenger seat.

@addMethod(VantorelWorldVehicles)
protected cb func OnCarKey(evt: ref<KeyInputEvent>) -> Bool {
  if VantorelUI_IsFocused() {
    return false;
  }
  let key = evt.GetKey();
  let release = Equals(evt.GetAction(), EInputAction.IACT_Release);
  if Equals(key, EInputKey.IK_Q) && !release {
    this.qPerspective = this.ActivePerspective();
    return false;
  }
  if !release {
    return false;
  }
  if Equals(key, EInputKey.IK_F5) {
    this.CyclePassengerCamera();
  } else if Equals(key, EInputKey.IK_Q) && !this.Driving() && IsDefined(this.MountedCar()) {
    let check = new VantorelCarViewCheck();
    check.cars = this;
    check.afterQ = true;
    NetworkGameSystem.Later(this.GetGameInstance(), check, 0.3);
  } else if Equals(key, EInputKey.IK_J) && !this.ChatOpen() {
    this.RequestPassenger();
  }
  return false;
}

@addMethod(VantorelWorldVehicles)
public func CyclePassengerCamera() {
  let game = this.GetGameInstance();
  let third = VantorelThirdPersonSystem.Get(game);
  if IsDefined(third) && third.TogglePassengerView() {
    return;
  }
  let vehicle = this.MountedCar();
  if !IsDefined(vehicle) {
    return;
  }
  let manager = vehicle.GetCameraManager();
  if !IsDefined(manager) {
    this.SetOwnCarView(true);
    return;
  }
  let wanted = VantorelNextPerspective(manager.GetActivePerspective());
  let request = new vehicleRequestCameraPerspectiveEvent();
  request.cameraPerspective = wanted;
  GetPlayer(game).QueueEvent(request);
  if Equals(wanted, vehicleCameraPerspective.FPP) {
    return;
  }
  let check = new VantorelCarViewCheck();
  check.cars = this;
  check.wanted = wanted;
  NetworkGameSystem.Later(game, check, 0.5);
}

// The game kept the first-person view although an outside one was asked for: our own car view.
@addMethod(VantorelWorldVehicles)
public func CheckOutsideView(wanted: vehicleCameraPerspective) {
  let active = this.ActivePerspective();
  if Equals(active, wanted) || !Equals(active, vehicleCameraPerspective.FPP) {
    return;
  }
  this.SetOwnCarView(true);
  this.Log("[wv] the car's camera stayed in first person (" + this.CameraBlock() + "), the own car view is on");
}

// After Q as a passenger: the own view goes off, or the camera moves on when the game left it.
@addMethod(VantorelWorldVehicles)
public func CheckAfterQ() {
  let third = VantorelThirdPersonSystem.Get(this.GetGameInstance());
  if IsDefined(third) && third.IsCarView() {
    third.SetCarView(false);
    return;
  }
  if Equals(this.ActivePerspective(), this.qPerspective) {
    this.CyclePassengerCamera();
  }
}

@addMethod(VantorelWorldVehicles)
public func ActivePerspective() -> vehicleCameraPerspective {
  let vehicle = this.MountedCar();
  let manager = IsDefined(vehicle) ? vehicle.GetCameraManager() : null;
  return IsDefined(manager) ? manager.GetActivePerspective() : vehicleCameraPerspective.FPP;
}

@addMethod(VantorelWorldVehicles)
public func MountedCar() -> ref<VehicleObject> {
  let player = GetPlayer(this.GetGameInstance());
  return IsDefined(player) ? GetMountedVehicle(player) : null;
}

@addMethod(VantorelWorldVehicles)
public func SetOwnCarView(on: Bool) {
  let third = VantorelThirdPersonSystem.Get(this.GetGameInstance());
  if IsDefined(third) {
    third.SetCarView(on);
  }
}

// Why the game keeps the first-person view, as far as the player's status effects tell.
@addMethod(VantorelWorldVehicles)
public func CameraBlock() -> String {
  let game = this.GetGameInstance();
  let effects = GameInstance.GetStatusEffectSystem(game);
  let id = GetPlayer(game).GetEntityID();
  for tag in [n"VehicleFPP", n"VehicleCombatNoInterruptions"] {
    if effects.ObjectHasStatusEffectWithTag(id, tag) {
      return "status effect " + NameToString(tag);
    }
  }
  return "no blocking status effect";
}

@addMethod(VantorelWorldVehicles)
public func ChatOpen() -> Bool {
  let rp = VantorelRpSystem.Get(this.GetGameInstance());
  return IsDefined(rp) && rp.IsChatOpen();
}

public class VantorelCarViewCheck extends DelayCallback {
  public let cars: wref<VantorelWorldVehicles>;
  public let wanted: vehicleCameraPerspective;
  public let afterQ: Bool;

  public func Call() {
    let cars = this.cars;
    if !IsDefined(cars) {
      return;
    }
    if this.afterQ {
      cars.CheckAfterQ();
      return;
    }
    cars.CheckOutsideView(this.wanted);
  }
}

// FPP, TPPClose, TPPMedium, TPPFar, then FPP again.
public func VantorelNextPerspective(active: vehicleCameraPerspective) -> vehicleCameraPerspective {
  switch active {
    case vehicleCameraPerspective.FPP:
      return vehicleCameraPerspective.TPPClose;
    case vehicleCameraPerspective.TPPClose:
      return vehicleCameraPerspective.TPPMedium;
    case vehicleCameraPerspective.TPPMedium:
      return vehicleCameraPerspective.TPPFar;
    default:
      return vehicleCameraPerspective.FPP;
  }
}
