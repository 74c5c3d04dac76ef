module Vantorel.World

import Vantorel.Rp.VantorelRpScreen
import Vantorel.Rp.VantorelAdminSystem

// Brings the local player back from below the ground to the last spot that stood on it.
public class VantorelFallGuard extends ScriptableSystem {
  private let sinceCheck: Float;
  private let hasGood: Bool;
  private let good: Vector4;
  private let goodYaw: Float;
  private let hasCandidate: Bool;
  private let candidate: Vector4;
  private let candidateYaw: Float;
  private let candidateAge: Float;
  private let hasLast: Bool;
  private let last: Vector4;
  private let lost: Float;
  private let rescuing: Bool;
  private let target: Vector4;
  private let targetYaw: Float;
  private let carRescued: Bool;
  private let carRescueAt: Float;
  public let rescues: Int32;

  public static func Get(game: GameInstance) -> ref<VantorelFallGuard> {
    return GameInstance.GetScriptableSystemsContainer(game).Get(n"Vantorel.World.VantorelFallGuard") as VantorelFallGuard;
  }

  // An admin in noclip flight is no player falling.
  public static func Flying(game: GameInstance) -> Bool {
    let admin = VantorelAdminSystem.Get(game);
    return IsDefined(admin) && admin.IsNoclip();
  }

  public func OnFrame(dt: Float) {
    this.sinceCheck += dt;
    if this.sinceCheck < 0.25 {
      return;
    }
    let step = this.sinceCheck;
    this.sinceCheck = 0.0;
    if VantorelWorldKnob("fall_guard", 1.0) < 0.5 || this.rescuing || VantorelFallGuard.Flying(this.GetGameInstance()) {
      return;
    }
    let player = GetPlayer(this.GetGameInstance());
    if IsDefined(player) {
      this.Check(player, step);
    }
  }

  private func Check(player: ref<PlayerPuppet>, step: Float) {
    let position = player.GetWorldPosition();
    if this.hasLast && this.Jumped(position) {
      this.hasGood = false;
      this.hasCandidate = false;
      this.lost = 0.0;
    }
    this.hasLast = true;
    this.last = position;
    if this.Ground(position, 1.2, 2.5) {
      this.lost = 0.0;
      this.Confirm(position, VantorelRpScreen.Yaw(player), step);
      return;
    }
    this.hasCandidate = false;
    if !this.Lost(position) {
      this.lost = 0.0;
      return;
    }
    this.lost += step;
    if this.lost >= 1.5 {
      this.lost = 0.0;
      this.Rescue(player, position);
    }
  }

  // A teleport moves the player further than a fall or a jump could.
  private func Jumped(position: Vector4) -> Bool {
    return Vector4.Distance2D(position, this.last) > 40.0 || position.Z - this.last.Z > 40.0;
  }

  // A spot counts as good once the player stood on ground there for a second.
  private func Confirm(position: Vector4, yaw: Float, step: Float) {
    if this.hasCandidate && this.candidateAge > 1.0 {
      this.hasGood = true;
      this.good = this.candidate;
      this.goodYaw = this.candidateYaw;
      this.hasCandidate = false;
    }
    if !this.hasCandidate {
      this.hasCandidate = true;
      this.candidate = position;
      this.candidateYaw = yaw;
      this.candidateAge = 0.0;
      return;
    }
    this.candidateAge += step;
  }

  private func Lost(position: Vector4) -> Bool {
    if !this.hasGood || position.Z >= this.good.Z - 15.0 {
      return false;
    }
    return position.Z < -150.0 || !this.Ground(position, 0.0, 600.0);
  }

  private func Ground(position: Vector4, above: Float, below: Float) -> Bool {
    let queries = GameInstance.GetSpatialQueriesSystem(this.GetGameInstance());
    let from = new Vector4(position.X, position.Y, position.Z + above, 1.0);
    let to = new Vector4(position.X, position.Y, position.Z - below, 1.0);
    return queries.SyncRaycastByCollisionGroup(from, to, n"Static").hit || queries.SyncRaycastByCollisionGroup(from, to, n"Terrain").hit;
  }

  private func Rescue(player: ref<PlayerPuppet>, position: Vector4) {
    let game = this.GetGameInstance();
    this.rescues += 1;
    this.target = new Vector4(this.good.X, this.good.Y, this.good.Z + 0.6, 1.0);
    this.targetYaw = this.goodYaw;
    let vehicle = GetMountedVehicle(player);
    let line = "[fall] under the world at " + VantorelFallSpot(position) + ", back to " + VantorelFallSpot(this.target);
    VantorelWorldLog(IsDefined(vehicle) ? line + " (in a vehicle)" : line);
    VantorelRpScreen.Message(game, "Вы провалились под карту. Возвращаем на последнее место на земле", 5.0);
    let now = VantorelRpScreen.Now(game);
    if !IsDefined(vehicle) || (this.carRescued && now - this.carRescueAt < 15.0) {
      VantorelTeleport.Go(game, this.target, new EulerAngles(0.0, 0.0, this.targetYaw));
      return;
    }
    this.carRescued = true;
    this.carRescueAt = now;
    this.rescuing = true;
    let lifted = new Vector4(this.target.X, this.target.Y, this.target.Z + 0.6, 1.0);
    GameInstance.GetTeleportationFacility(game).Teleport(vehicle, lifted, new EulerAngles(0.0, 0.0, this.targetYaw));
    let check = new VantorelFallCarCheck();
    check.guard = this;
    check.vehicle = vehicle;
    GameInstance.GetDelaySystem(game).DelayCallback(check, 0.15, false);
  }

  // The car is back with the player in it, near the spot and on ground; else the player alone.
  public func CarChecked(vehicle: ref<VehicleObject>) {
    this.rescuing = false;
    let game = this.GetGameInstance();
    let player = GetPlayer(game);
    if !IsDefined(player) {
      return;
    }
    let seated = IsDefined(vehicle) && GetMountedVehicle(player) == vehicle;
    if seated && Vector4.Distance(vehicle.GetWorldPosition(), this.target) <= 6.0 && this.Ground(vehicle.GetWorldPosition(), 0.0, 3.0) {
      return;
    }
    VantorelTeleport.Go(game, this.target, new EulerAngles(0.0, 0.0, this.targetYaw));
  }
}

public class VantorelFallCarCheck extends DelayCallback {
  public let guard: wref<VantorelFallGuard>;
  public let vehicle: wref<VehicleObject>;

  public func Call() {
    if IsDefined(this.guard) {
      this.guard.CarChecked(this.vehicle);
    }
  }
}

public func VantorelFallSpot(position: Vector4) -> String {
  return "(" + FloatToStringPrec(position.X, 1) + ", " + FloatToStringPrec(position.Y, 1) + ", " + FloatToStringPrec(position.Z, 1) + ")";
}
