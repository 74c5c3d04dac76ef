module Vantorel.Camera

import Vantorel.Characters.VantorelCharacterSystem
import Vantorel.Vehicles.VantorelVehicleSystem

// Third person on foot: what blocks it, applying the camera with its double and restoring both.

// Why third person is not available now; "" when it is.
@addMethod(VantorelThirdPersonSystem)
public func Blocker(player: ref<PlayerPuppet>) -> String {
  let game = this.GetGameInstance();
  let characters = VantorelCharacterSystem.Get(game);
  if !IsDefined(characters) || !characters.IsPlaying() {
    return "no character";
  }
  if VantorelThirdPersonSystem.OnCharacterScreen(game) {
    return "character screen";
  }
  let vehicles = VantorelVehicleSystem.Get(game);
  if IsDefined(vehicles) && vehicles.IsInShowroom() {
    return "showroom";
  }
  if IsDefined(GetMountedVehicle(player)) {
    return "vehicle";
  }
  if player.IsDead() {
    return "dead";
  }
  return "";
}

@addMethod(VantorelThirdPersonSystem)
public static func OnCharacterScreen(game: GameInstance) -> Bool {
  let characters = VantorelCharacterSystem.Get(game);
  return IsDefined(characters) && (characters.IsOnStage() || characters.IsInMirror() || characters.IsLookMirror());
}

@addMethod(VantorelThirdPersonSystem)
private func TickOnFoot(player: ref<PlayerPuppet>) {
  if !this.enabled || !VantorelMP_IsActive() {
    this.ticking = false;
    this.Restore();
    return;
  }
  let blocker = this.Blocker(player);
  if StrLen(blocker) > 0 {
    this.Suspend(player, blocker);
    return;
  }
  if StrLen(this.suspension) > 0 {
    this.Log("third person back after " + this.suspension);
    this.suspension = "";
  }
  this.seatView = false;
  this.seatViewTime = 0.0;
  this.outsideSeated = false;
  if !this.applied {
    this.Apply(player);
  }
  if !this.DriveDouble(player) {
    return;
  }
  if this.LookMode() && !this.tppDouble.IsShown() && !this.SeatViewOn() {
    return;
  }
  this.Place(player);
}

// "vehicle" keeps the own car view or the seat view and else waits for the vehicle to be left;
// "dead" waits; any other blocker is a screen with its own camera, which takes over for good.
@addMethod(VantorelThirdPersonSystem)
private func Suspend(player: ref<PlayerPuppet>, blocker: String) {
  if !Equals(blocker, "vehicle") && !Equals(blocker, "dead") {
    this.Disable(blocker);
    return;
  }
  if !Equals(this.suspension, blocker) {
    this.suspension = blocker;
    this.Log("third person suspended: " + blocker);
  }
  if Equals(blocker, "vehicle") && this.KeepsSeatView(player) {
    this.DriveDouble(player);
    this.Place(player);
    return;
  }
  if Equals(blocker, "vehicle") && this.carApplied {
    return;
  }
  this.Restore();
}

// The seat view ("tpp_enter"), at most 8 s while the vehicle state machine is in Transition or
// Default: getting in keeps the camera third person had on foot; getting out takes it up once the
// outside view the seat had is gone, as the player leaves in first person. The double waits.
@addMethod(VantorelThirdPersonSystem)
private func KeepsSeatView(player: ref<PlayerPuppet>) -> Bool {
  if this.benchSeat {
    return this.applied;
  }
  // The own car view keeps its camera until the seat is left.
  if !this.enabled || this.carApplied || this.Knob("tpp_enter", 0.0) < 0.5 {
    return false;
  }
  let state = VantorelThirdPersonSystem.VehicleState(this.GetGameInstance());
  if state != Cast<Int32>(EnumInt(gamePSMVehicle.Transition)) && state != Cast<Int32>(EnumInt(gamePSMVehicle.Default)) {
    this.outsideSeated = this.ShowsBodyInCar(player);
    this.seatViewTime = 0.0;
    this.seatView = false;
    return false;
  }
  this.seatViewTime += this.dt;
  if this.seatViewTime > 8.0 {
    this.seatView = false;
    return false;
  }
  if !this.applied {
    if !this.outsideSeated || this.ShowsBodyInCar(player) {
      return false;
    }
    this.Apply(player);
  }
  this.seatView = true;
  return true;
}

@addMethod(VantorelThirdPersonSystem)
private func SeatViewOn() -> Bool {
  return this.seatView || this.benchSeat;
}

@addMethod(VantorelThirdPersonSystem)
public static func VehicleState(game: GameInstance) -> Int32 {
  let board = VantorelThirdPersonSystem.PlayerStates(game);
  return IsDefined(board) ? board.GetInt(n"Vehicle") : 0;
}

@addMethod(VantorelThirdPersonSystem)
public static func PlayerStates(game: GameInstance) -> ref<IBlackboard> {
  let player = GetPlayer(game);
  let boards = GameInstance.GetBlackboardSystem(game);
  if !IsDefined(player) || !IsDefined(boards) {
    return null;
  }
  return boards.GetLocalInstanced(player.GetEntityID(), n"PlayerStateMachine");
}

// The double after the player; false when there is none to place the camera for.
@addMethod(VantorelThirdPersonSystem)
private func DriveDouble(player: ref<PlayerPuppet>) -> Bool {
  if IsDefined(this.tppDouble) && this.tppDouble.PoseView() != this.poseOn {
    this.tppDouble.Remove();
    this.tppDouble = null;
  }
  if !IsDefined(this.tppDouble) {
    this.SpawnDouble(player);
  }
  if !IsDefined(this.tppDouble) {
    return false;
  }
  this.tppDouble.Hold(this.SeatViewOn());
  this.tppDouble.Tick(player, this.dt);
  if this.tppDouble.GaveUp() {
    this.Disable("no double");
    return false;
  }
  return true;
}

@addMethod(VantorelThirdPersonSystem)
private func SpawnDouble(player: ref<PlayerPuppet>) {
  this.tppDouble = this.NewDouble(player, this.poseOn);
  if !IsDefined(this.tppDouble) {
    this.Disable("no double");
    return;
  }
  if !this.tppDouble.IsLookMode() {
    this.SetRepresentation(player, true);
  }
}

@addMethod(VantorelThirdPersonSystem)
private func LookMode() -> Bool {
  return IsDefined(this.tppDouble) && this.tppDouble.IsLookMode();
}

// Remembers the camera's local transform as the base; a base more than 0.02 m off the rest is
// a camera some earlier view left moved, so the rest is taken.
@addMethod(VantorelThirdPersonSystem)
private func Apply(player: ref<PlayerPuppet>) {
  let camera = player.GetFPPCameraComponent();
  if !IsDefined(camera) || this.applied {
    return;
  }
  let local = camera.GetLocalPosition();
  let rest = camera.GetInitialPosition();
  this.base = Vector4.Distance(local, rest) > 0.02 ? rest : local;
  this.baseRotation = camera.GetLocalOrientation();
  this.applied = true;
  this.aimBlend = 0.0;
  this.scale = 1.0;
  this.cameraDistance = -1.0;
  this.hasPivot = false;
  this.wideFov = 0.0;
}

@addMethod(VantorelThirdPersonSystem)
private func Restore() {
  let player = this.Player();
  if !IsDefined(player) || (!this.applied && !IsDefined(this.tppDouble)) {
    return;
  }
  let camera = player.GetFPPCameraComponent();
  if this.applied && IsDefined(camera) {
    camera.SetLocalPosition(this.base);
    camera.SetLocalOrientation(this.baseRotation);
  }
  this.applied = false;
  this.carApplied = false;
  this.seatView = false;
  player.m_vantorelTppEye = 0.0;
  if IsDefined(this.tppDouble) {
    this.tppDouble.Remove();
    this.tppDouble = null;
  }
  VantorelOwnMeshes.ShowAll(player);
  this.SetRepresentation(player, this.passengerOn);
}

// Whether a view of this system shows the player's own body from outside.
@addMethod(VantorelThirdPersonSystem)
public func WantsRepresentation() -> Bool {
  return this.passengerOn || (IsDefined(this.tppDouble) && !this.tppDouble.IsLookMode());
}

@addMethod(VantorelThirdPersonSystem)
public func SetRepresentation(player: ref<PlayerPuppet>, on: Bool) {
  if this.representation == on {
    return;
  }
  this.representation = on;
  if on {
    let activate = new ActivateTPPRepresentationEvent();
    activate.playerController = player;
    player.QueueEvent(activate);
    return;
  }
  let deactivate = new DeactivateTPPRepresentationEvent();
  deactivate.playerController = player;
  player.QueueEvent(deactivate);
}
