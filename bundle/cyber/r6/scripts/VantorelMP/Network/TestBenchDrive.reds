module Vantorel.Network.Managers

// The drive step: a target among the remote players' copies, the car the player sits in placed
// before it (aim) or pushed at it (hunt), and a height trace of car and player.
public class VantorelBenchDrive {
  public let tracing: Bool;
  public let huntLeft: Float;
  public let huntSpeed: Float;
  public let huntGain: Float;
  public let aimPending: Bool;
  public let aimDistance: Float;
  public let elapsed: Float;
  public let scanIn: Float;
  public let traceIn: Float;
  public let traceHeight: Float;
  public let target: wref<ScriptedPuppet>;
  // The target last reached, skipped by the scan.
  public let reached: EntityID;
}

@addMethod(VantorelTestBench)
private func Drive() -> ref<VantorelBenchDrive> {
  if !IsDefined(this.drive) {
    this.drive = new VantorelBenchDrive();
    this.drive.traceHeight = -100000.0;
  }
  return this.drive;
}

@addMethod(VantorelTestBench)
private func EndDriveWhenIdle() {
  let drive = this.drive;
  if IsDefined(drive) && !drive.tracing && drive.huntLeft <= 0.0 && !drive.aimPending {
    this.drive = null;
  }
}

@addMethod(VantorelTestBench)
private func DriveStep(dt: Float) {
  let player = GetPlayer(this.GetGameInstance());
  if !IsDefined(player) {
    return;
  }
  let drive = this.drive;
  let vehicle = GetMountedVehicle(player);
  let origin = IsDefined(vehicle) ? vehicle.GetWorldPosition() : player.GetWorldPosition();
  drive.elapsed += dt;
  drive.scanIn -= dt;
  if drive.scanIn <= 0.0 {
    drive.scanIn = 0.2;
    this.ScanTarget(player, origin);
  }
  if drive.aimPending && IsDefined(vehicle) && IsDefined(drive.target) {
    drive.aimPending = false;
    this.AimCar(vehicle, drive.target.GetWorldPosition(), drive.aimDistance);
  }
  if drive.huntLeft > 0.0 {
    drive.huntLeft -= dt;
    this.Hunt(vehicle, drive);
  }
  if drive.tracing {
    this.Trace(player, vehicle, origin, dt);
  }
  this.EndDriveWhenIdle();
}

// The nearest copy within 90 m and 3 m of height. The target just reached is skipped; a target
// closer than 1.6 m is reached at once, and one left for another while closer than 3.5 m too.
@addMethod(VantorelTestBench)
private func ScanTarget(player: ref<PlayerPuppet>, origin: Vector4) {
  let drive = this.drive;
  let old = drive.target;
  if IsDefined(old) && VantorelDistance(old.GetWorldPosition(), origin) < 1.6 {
    drive.reached = old.GetEntityID();
  }
  let nearest = this.NearestCopy(player, origin, drive.reached);
  if nearest == old {
    return;
  }
  if IsDefined(old) && VantorelDistance(old.GetWorldPosition(), origin) < 3.5 {
    drive.reached = old.GetEntityID();
  }
  drive.target = nearest;
}

@addMethod(VantorelTestBench)
private func NearestCopy(player: ref<PlayerPuppet>, origin: Vector4, skipped: EntityID) -> ref<ScriptedPuppet> {
  let net = GameInstance.GetNetworkGameSystem();
  let nearest: ref<ScriptedPuppet>;
  if !IsDefined(net) {
    return nearest;
  }
  let best = 90.0;
  for object in GameInstance.GetTargetingSystem(this.GetGameInstance()).GetObjectsAround(player, 90.0) {
    let copy = object as ScriptedPuppet;
    if IsDefined(copy) && !copy.IsPlayer() && !Equals(copy.GetEntityID(), skipped) && net.IsRemoteEntity(copy.GetEntityID()) {
      let at = copy.GetWorldPosition();
      let distance = VantorelDistance(at, origin);
      if AbsF(at.Z - origin.Z) <= 3.0 && distance <= best {
        best = distance;
        nearest = copy;
      }
    }
  }
  return nearest;
}

// The car that far from the target, 0.8 m above its feet, facing it.
@addMethod(VantorelTestBench)
private func AimCar(vehicle: ref<VehicleObject>, target: Vector4, distance: Float) {
  let at = vehicle.GetWorldPosition();
  let away = Vector4.Normalize2D(new Vector4(at.X - target.X, at.Y - target.Y, 0.0, 0.0));
  if Vector4.Length2D(away) < 0.5 {
    away = new Vector4(0.0, -1.0, 0.0, 0.0);
  }
  let place = new Vector4(target.X + away.X * distance, target.Y + away.Y * distance, target.Z + 0.8, 1.0);
  let angles = Vector4.ToRotation(new Vector4(-away.X, -away.Y, 0.0, 0.0));
  angles.Pitch = 0.0;
  angles.Roll = 0.0;
  GameInstance.GetTeleportationFacility(this.GetGameInstance()).Teleport(vehicle, place, angles);
  this.Log("aim: the car " + FloatToStringPrec(distance, 2) + " m before the target");
}

// The collision force ((direction x speed - velocity) x gain) x mass in the horizontal plane:
// towards the target, or along the car once it is within half a metre.
@addMethod(VantorelTestBench)
private func Hunt(vehicle: ref<VehicleObject>, drive: ref<VantorelBenchDrive>) {
  let net = GameInstance.GetNetworkGameSystem();
  if !IsDefined(vehicle) || !IsDefined(net) {
    return;
  }
  let at = vehicle.GetWorldPosition();
  let direction = Quaternion.GetForward(vehicle.GetWorldOrientation());
  if IsDefined(drive.target) {
    let target = drive.target.GetWorldPosition();
    let toward = new Vector4(target.X - at.X, target.Y - at.Y, 0.0, 0.0);
    if Vector4.Length2D(toward) > 0.5 {
      direction = toward;
    }
  }
  direction = Vector4.Normalize2D(direction);
  let velocity = vehicle.GetLinearVelocity();
  let force = new Vector4((direction.X * drive.huntSpeed - velocity.X) * drive.huntGain, (direction.Y * drive.huntSpeed - velocity.Y) * drive.huntGain, 0.0, 0.0);
  net.ApplyVehiclePush(vehicle, force);
}

// A line every 0.25 s, or at once when the height moved by more than 0.08 m or the target is
// within 6 m.
@addMethod(VantorelTestBench)
private func Trace(player: ref<PlayerPuppet>, vehicle: ref<VehicleObject>, origin: Vector4, dt: Float) {
  let drive = this.drive;
  drive.traceIn -= dt;
  let target = drive.target;
  let gap = IsDefined(target) ? VantorelDistance(target.GetWorldPosition(), origin) : -1.0;
  let near = IsDefined(target) && gap < 6.0;
  if drive.traceIn > 0.0 && AbsF(origin.Z - drive.traceHeight) <= 0.08 && !near {
    return;
  }
  drive.traceIn = 0.25;
  drive.traceHeight = origin.Z;
  let line = "[trace] t " + FloatToStringPrec(drive.elapsed, 2) + (IsDefined(vehicle) ? " car " : " foot ") + VantorelBenchXyz(origin);
  if IsDefined(vehicle) {
    line += " v " + VantorelBenchXyz(vehicle.GetLinearVelocity()) + " player " + FloatToStringPrec(player.GetWorldPosition().Z, 2);
  }
  if IsDefined(target) {
    line += " target " + EntityID.ToDebugString(target.GetEntityID()) + " " + VantorelBenchXyz(target.GetWorldPosition()) + " gap " + FloatToStringPrec(gap, 2);
  }
  this.Write(line);
}

public func VantorelBenchXyz(at: Vector4) -> String {
  return FloatToStringPrec(at.X, 2) + "," + FloatToStringPrec(at.Y, 2) + "," + FloatToStringPrec(at.Z, 2);
}
