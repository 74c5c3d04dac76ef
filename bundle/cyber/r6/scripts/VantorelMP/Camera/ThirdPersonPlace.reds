module Vantorel.Camera

// The camera's place each frame while applied: the view (pivot, direction, distance, side, up),
// the wall check, and the move of the first-person camera in its own local space that brings it
// there. Its orientation is left alone (mouse look works as usual) except in the pose view.

public class VantorelTppView {
  public let pivot: Vector4;
  public let direction: Vector4;
  public let distance: Float;
  public let side: Float;
  public let up: Float;
  // The eye height above the feet while the camera is behind the body (0 in the car view).
  public let eye: Float;
  public let car: Bool;
}

// Points and directions: the language has no operators on vectors.
public abstract class VantorelTppVectors {
  // a + direction × length.
  public static func Along(a: Vector4, direction: Vector4, length: Float) -> Vector4 {
    return new Vector4(a.X + direction.X * length, a.Y + direction.Y * length, a.Z + direction.Z * length, 1.0);
  }

  public static func From(a: Vector4, b: Vector4) -> Vector4 {
    return new Vector4(b.X - a.X, b.Y - a.Y, b.Z - a.Z, 0.0);
  }

  // The horizontal right of a look direction.
  public static func Right(direction: Vector4) -> Vector4 {
    return Vector4.Normalize2D(new Vector4(direction.Y, -direction.X, 0.0, 0.0));
  }
}

@addMethod(VantorelThirdPersonSystem)
private func Place(player: ref<PlayerPuppet>) {
  let camera = player.GetFPPCameraComponent();
  if !IsDefined(camera) {
    return;
  }
  // The view follows the player's look, which the pose view's turn would hide.
  if !this.poseOn {
    camera.SetLocalOrientation(this.baseRotation);
  }
  let view = this.carApplied ? this.CarView(player) : this.FootView(player, camera);
  if !IsDefined(view) {
    return;
  }
  let wanted = this.Wanted(view);
  let smooth = this.Knob("tpp_cam_itp", 1.0) > 0.5 && !view.car && !this.poseOn;
  let placed = smooth ? this.SmoothWallCheck(view, wanted) : this.PlainWallCheck(view.pivot, wanted);
  this.MoveCamera(camera, placed, view.car ? 14.0 : 6.0);
  player.m_vantorelTppEye = view.eye;
  if this.poseOn {
    this.LookAt(camera, placed, new Vector4(view.pivot.X, view.pivot.Y, view.pivot.Z + 0.1, 1.0));
  }
}

@addMethod(VantorelThirdPersonSystem)
private func FootView(player: ref<PlayerPuppet>, camera: ref<FPPCameraComponent>) -> ref<VantorelTppView> {
  let game = this.GetGameInstance();
  let aiming = VantorelThirdPersonSystem.IsAiming(game);
  this.aimBlend += ((aiming ? 1.0 : 0.0) - this.aimBlend) * 0.25;
  let aimDistance = MinF(this.Knob("tpp_aim_dist", MinF(this.distance, 2.5)), this.distance);
  let growth = this.FovGrowth(camera, aiming);
  let view = new VantorelTppView();
  view.distance = VantorelThirdPersonSystem.Blend(this.distance, aimDistance, this.aimBlend) * growth;
  view.side = VantorelThirdPersonSystem.Blend(this.Knob("tpp_side", 0.5), this.Knob("tpp_aim_side", 0.6), this.aimBlend) * growth;
  view.up = VantorelThirdPersonSystem.Blend(this.Knob("tpp_up", 0.2), this.Knob("tpp_aim_up", 0.3), this.aimBlend) * growth;
  let crouching = VantorelThirdPersonSystem.IsCrouching(game);
  view.eye = crouching ? 1.15 : 1.65;
  let feet = player.GetWorldPosition();
  view.pivot = new Vector4(feet.X, feet.Y, feet.Z + view.eye, 1.0);
  view.direction = GameInstance.GetCameraSystem(game).GetActiveCameraForward();
  if this.poseOn {
    let yaw = Deg2Rad(this.poseYaw);
    view.direction = new Vector4(-SinF(yaw) * 0.96, CosF(yaw) * 0.96, -0.28, 0.0);
    view.distance = 2.7;
    view.side = 0.0;
    view.pivot = new Vector4(feet.X, feet.Y, feet.Z + view.eye - (crouching ? 0.0 : 0.35), 1.0);
  }
  return view;
}

// Over the car: 1.3 m above its centre, with the vehicle settings.
@addMethod(VantorelThirdPersonSystem)
private func CarView(player: ref<PlayerPuppet>) -> ref<VantorelTppView> {
  let vehicle = GetMountedVehicle(player);
  if !IsDefined(vehicle) {
    return null;
  }
  let centre = vehicle.GetWorldPosition();
  let view = new VantorelTppView();
  view.pivot = new Vector4(centre.X, centre.Y, centre.Z + 1.3, 1.0);
  view.direction = GameInstance.GetCameraSystem(this.GetGameInstance()).GetActiveCameraForward();
  view.distance = this.Knob("tpp_car_dist", 5.5);
  view.up = this.Knob("tpp_car_up", 1.0);
  view.car = true;
  return view;
}

// Behind the look direction by the distance, to the right by side, up by up.
@addMethod(VantorelThirdPersonSystem)
private func Wanted(view: ref<VantorelTppView>) -> Vector4 {
  let behind = VantorelTppVectors.Along(view.pivot, view.direction, -view.distance);
  let aside = VantorelTppVectors.Along(behind, VantorelTppVectors.Right(view.direction), view.side);
  return new Vector4(aside.X, aside.Y, aside.Z + view.up, 1.0);
}

// A zoomed-in field of view (a scope) would bring the body too close: the camera moves out by
// the ratio to the widest view seen while not aiming.
@addMethod(VantorelThirdPersonSystem)
private func FovGrowth(camera: ref<FPPCameraComponent>, aiming: Bool) -> Float {
  let fov = camera.GetFOV();
  if !aiming && fov > this.wideFov {
    this.wideFov = fov;
  }
  if this.wideFov - fov <= 0.5 || fov <= 0.0 {
    return 1.0;
  }
  return ClampF(TanF(Deg2Rad(this.wideFov * 0.5)) / TanF(Deg2Rad(fov * 0.5)), 1.0, 3.0);
}

// Five parallel rays from the pivot (the centre and four 0.22 m beside it); the camera comes in
// at once and goes out at 3.5 m/s. The pivot height follows at most 4 m/s so that steps and
// jumps do not shake the view; a jump over 3 m is a teleport and snaps.
@addMethod(VantorelThirdPersonSystem)
private func SmoothWallCheck(view: ref<VantorelTppView>, wanted: Vector4) -> Vector4 {
  let lift = this.FollowPivot(view.pivot.Z) - view.pivot.Z;
  let pivot = new Vector4(view.pivot.X, view.pivot.Y, view.pivot.Z + lift, 1.0);
  let target = new Vector4(wanted.X, wanted.Y, wanted.Z + lift, 1.0);
  let full = Vector4.Distance(pivot, target);
  let along = Vector4.Normalize(VantorelTppVectors.From(pivot, target));
  let right = Vector4.Normalize(Vector4.Cross(along, new Vector4(0.0, 0.0, 1.0, 0.0)));
  let up = Vector4.Cross(right, along);
  let free = this.FreeLength(pivot, along, full);
  for offset in [right, up] {
    free = MinF(free, this.FreeLength(VantorelTppVectors.Along(pivot, offset, 0.22), along, full));
    free = MinF(free, this.FreeLength(VantorelTppVectors.Along(pivot, offset, -0.22), along, full));
  }
  let length = MaxF(free - 0.14, MinF(0.45, full));
  if this.cameraDistance < 0.0 || length < this.cameraDistance {
    this.cameraDistance = length;
  } else {
    this.cameraDistance = MinF(length, this.cameraDistance + 3.5 * this.dt);
  }
  return VantorelTppVectors.Along(pivot, along, this.cameraDistance);
}

@addMethod(VantorelThirdPersonSystem)
private func FollowPivot(height: Float) -> Float {
  if !this.hasPivot || AbsF(height - this.pivotHeight) > 3.0 {
    this.hasPivot = true;
    this.pivotHeight = height;
    return height;
  }
  let step = 4.0 * this.dt;
  this.pivotHeight += ClampF(height - this.pivotHeight, -step, step);
  return this.pivotHeight;
}

// The free length of one ray against the groups that keep a camera out.
@addMethod(VantorelThirdPersonSystem)
private func FreeLength(from: Vector4, along: Vector4, full: Float) -> Float {
  let queries = GameInstance.GetSpatialQueriesSystem(this.GetGameInstance());
  let to = VantorelTppVectors.Along(from, along, full);
  let free = full;
  for group in [n"Collider", n"PlayerBlocker", n"PhotoModeCamera"] {
    let trace = queries.SyncRaycastByCollisionGroup(from, to, group);
    if trace.hit {
      free = MinF(free, Vector4.Distance(from, trace.position));
    }
  }
  return free;
}

// One ray against static geometry; in at once, out by a tenth of the way each frame.
@addMethod(VantorelThirdPersonSystem)
private func PlainWallCheck(pivot: Vector4, wanted: Vector4) -> Vector4 {
  let full = Vector4.Distance(pivot, wanted);
  let target = 1.0;
  let trace = GameInstance.GetSpatialQueriesSystem(this.GetGameInstance()).SyncRaycastByCollisionGroup(pivot, wanted, n"Static");
  if trace.hit && full > 0.0 {
    target = ClampF((Vector4.Distance(pivot, trace.position) - 0.3) / full, 0.05, 1.0);
  }
  this.scale = target < this.scale ? target : this.scale + (target - this.scale) * 0.1;
  return VantorelTppVectors.Along(pivot, VantorelTppVectors.From(pivot, wanted), this.scale);
}

// The world error to the wanted place, in the camera's parent space, added to its local
// position; an error beyond the limit means the camera lost its frame and goes back to its base.
@addMethod(VantorelThirdPersonSystem)
private func MoveCamera(camera: ref<FPPCameraComponent>, placed: Vector4, limit: Float) {
  let current: Transform;
  GameInstance.GetCameraSystem(this.GetGameInstance()).GetActiveCameraWorldTransform(current);
  let error = VantorelTppVectors.From(current.position, placed);
  if Vector4.Length(error) > limit {
    camera.SetLocalPosition(this.base);
    return;
  }
  let move = VantorelThirdPersonSystem.ToParent(camera, current, error);
  let local = camera.GetLocalPosition();
  camera.SetLocalPosition(new Vector4(local.X + move.X, local.Y + move.Y, local.Z + move.Z, local.W));
}

// The pose view looks at the pivot.
@addMethod(VantorelThirdPersonSystem)
private func LookAt(camera: ref<FPPCameraComponent>, from: Vector4, at: Vector4) {
  let current: Transform;
  GameInstance.GetCameraSystem(this.GetGameInstance()).GetActiveCameraWorldTransform(current);
  let direction = VantorelThirdPersonSystem.ToParent(camera, current, VantorelTppVectors.From(from, at));
  camera.SetLocalOrientation(EulerAngles.ToQuat(Vector4.ToRotation(direction)));
}

// A world direction through the camera's current axes and its local rotation into its parent's space.
@addMethod(VantorelThirdPersonSystem)
public static func ToParent(camera: ref<FPPCameraComponent>, current: Transform, world: Vector4) -> Vector4 {
  let q = current.orientation;
  let own = new Vector4(Vector4.Dot(world, Quaternion.GetRight(q)), Vector4.Dot(world, Quaternion.GetForward(q)), Vector4.Dot(world, Quaternion.GetUp(q)), 0.0);
  return Quaternion.Transform(camera.GetLocalOrientation(), own);
}

@addMethod(VantorelThirdPersonSystem)
public static func Blend(free: Float, aiming: Float, blend: Float) -> Float {
  return free + (aiming - free) * blend;
}

@addMethod(VantorelThirdPersonSystem)
public static func IsAiming(game: GameInstance) -> Bool {
  let board = VantorelThirdPersonSystem.PlayerStates(game);
  return IsDefined(board) && board.GetInt(n"UpperBody") == Cast<Int32>(EnumInt(gamePSMUpperBodyStates.Aim));
}

@addMethod(VantorelThirdPersonSystem)
public static func IsCrouching(game: GameInstance) -> Bool {
  let board = VantorelThirdPersonSystem.PlayerStates(game);
  return IsDefined(board) && board.GetInt(n"Locomotion") == Cast<Int32>(EnumInt(gamePSMLocomotionStates.Crouch));
}
