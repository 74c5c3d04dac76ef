module Vantorel.Network.Managers

import Vantorel.World.VantorelTeleport

// The bench's commands for cars: seats, keys, the vehicle camera, getting out, and the drive step
// (hunt, aim and trace) of the car the player sits in.
@addMethod(VantorelTestBench)
private func RunCar(player: ref<PlayerPuppet>, command: String, fields: array<String>, value: Float) {
  let game = this.GetGameInstance();
  let vehicle = GetMountedVehicle(player);
  switch command {
    case "car":
      this.SeatInNearest(player, RoundF(value));
      return;
    case "key":
      let cars = VantorelWorldVehicles.Get(game);
      if IsDefined(cars) {
        cars.BenchKey(VantorelTestBench.Field(fields, 2));
      }
      return;
    case "trace":
      let tracer = this.Drive();
      tracer.tracing = value > 0.5;
      this.EndDriveWhenIdle();
      return;
    case "drop":
      this.Drop(player, vehicle, value);
      return;
  }
  if !IsDefined(vehicle) {
    this.Log(command + ": the player sits in no car");
    return;
  }
  switch command {
    case "cam":
      this.AskPerspective(player, vehicle, RoundF(value), Equals(VantorelTestBench.Field(fields, 3), "v"));
      break;
    case "exit":
      let request = new UnmountingRequest();
      request.childId = player.GetEntityID();
      request.isInstant = value > 0.5;
      GameInstance.GetMountingFacility(game).Unmount(request);
      break;
    case "hunt":
      let drive = this.Drive();
      drive.huntSpeed = value;
      drive.huntLeft = VantorelTestBench.Number(fields, 3, 10.0);
      drive.huntGain = VantorelTestBench.Number(fields, 4, 0.1);
      drive.tracing = true;
      break;
    case "aim":
      let aiming = this.Drive();
      aiming.aimDistance = VantorelTestBench.Number(fields, 2, 14.0);
      aiming.aimPending = true;
      aiming.tracing = true;
      break;
  }
}

// The nearest server car within 20 m, seated at once: 0 the driver's seat, 1 the front passenger's,
// 2 the left back seat.
@addMethod(VantorelTestBench)
private func SeatInNearest(player: ref<PlayerPuppet>, which: Int32) {
  let game = this.GetGameInstance();
  let cars = VantorelWorldVehicles.Get(game);
  let nearest: ref<VehicleObject>;
  let best = 20.0;
  for object in GameInstance.GetTargetingSystem(game).GetObjectsAround(player, 20.0) {
    let vehicle = object as VehicleObject;
    if IsDefined(vehicle) && IsDefined(cars) && IsDefined(cars.FindByEntity(vehicle)) {
      let distance = VantorelDistance(vehicle.GetWorldPosition(), player.GetWorldPosition());
      if distance <= best {
        best = distance;
        nearest = vehicle;
      }
    }
  }
  if !IsDefined(nearest) {
    this.Log("car: no server car within 20 m");
    return;
  }
  let seat = which == 1 ? n"seat_front_right" : which == 2 ? n"seat_back_left" : n"seat_front_left";
  let data = new MountEventData();
  data.slotName = seat;
  data.mountParentEntityId = nearest.GetEntityID();
  data.isInstant = true;
  let request = new MountingRequest();
  request.childId = player.GetEntityID();
  request.mountData = data;
  let seated = GameInstance.GetMountingFacility(game).Mount(request);
  this.Log("car: " + NameToString(seat) + " of " + cars.FindByEntity(nearest).netId + (seated ? "" : " refused"));
}

// 0 FPP, 1 TPPClose, 2 TPPMedium, 3 TPPFar, asked through the player or through the car.
@addMethod(VantorelTestBench)
private func AskPerspective(player: ref<PlayerPuppet>, vehicle: ref<VehicleObject>, perspective: Int32, throughCar: Bool) {
  let request = new vehicleRequestCameraPerspectiveEvent();
  request.cameraPerspective = IntEnum<vehicleCameraPerspective>(Max(0, Min(perspective, 3)));
  if throughCar {
    vehicle.QueueEvent(request);
  } else {
    player.QueueEvent(request);
  }
  this.LogPerspective();
  this.cameraCheck = 0.5;
}

@addMethod(VantorelTestBench)
private func CheckCamera(dt: Float) {
  this.cameraCheck -= dt;
  if this.cameraCheck <= 0.0 {
    this.cameraCheck = 0.0;
    this.LogPerspective();
  }
}

@addMethod(VantorelTestBench)
private func LogPerspective() {
  let player = GetPlayer(this.GetGameInstance());
  let vehicle = IsDefined(player) ? GetMountedVehicle(player) : null;
  let manager = IsDefined(vehicle) ? vehicle.GetCameraManager() : null;
  if !IsDefined(manager) {
    this.Log("cam: no car camera");
    return;
  }
  let names = ["FPP", "TPPClose", "TPPMedium", "TPPFar"];
  this.Log("cam: " + names[Cast<Int32>(EnumInt(manager.GetActivePerspective()))]);
}

// The car the player sits in, or the player on foot, that far lower.
@addMethod(VantorelTestBench)
private func Drop(player: ref<PlayerPuppet>, vehicle: ref<VehicleObject>, metres: Float) {
  let game = this.GetGameInstance();
  if IsDefined(vehicle) {
    let at = vehicle.GetWorldPosition();
    GameInstance.GetTeleportationFacility(game).Teleport(vehicle, new Vector4(at.X, at.Y, at.Z - metres, 1.0), ToEulerAngles(vehicle.GetWorldOrientation()));
    return;
  }
  let feet = player.GetWorldPosition();
  VantorelTeleport.Go(game, new Vector4(feet.X, feet.Y, feet.Z - metres, 1.0), ToEulerAngles(player.GetWorldOrientation()));
}
