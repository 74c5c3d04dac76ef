module Vantorel.Network.Managers

// Cars the plug-in moves for remote owners: teleports, pushes, props ahead, steering and wheels,
// the blackboard, the floor under a car, lights, engine and the probes. An entity that is no
// attached vehicle gives the neutral result (-1, -100000 or nothing).

// The vehicle in the world; null for anything else.
public func VantorelAttachedVehicle(entity: ref<Entity>) -> ref<VehicleObject> {
  let vehicle = entity as VehicleObject;
  if !IsDefined(vehicle) || !vehicle.IsAttached() {
    return null;
  }
  return vehicle;
}

// The copy of a remote car when it is loaded and attached; null otherwise.
public func VantorelLoadedCar(net: ref<NetworkGameSystem>, netId: String) -> ref<VehicleObject> {
  let id = net.ResolveRemoteEntity(netId);
  if !VantorelIdSet(id) {
    return null;
  }
  return VantorelAttachedVehicle(GameInstance.FindEntityByID(net.GetGameInstance(), id));
}

@addMethod(NetworkGameSystem)
public func FindWorldEntity(id: EntityID) -> ref<Entity> {
  return GameInstance.FindEntityByID(this.GetGameInstance(), id);
}

@addMethod(NetworkGameSystem)
public func TeleportVehicle(entity: ref<Entity>, position: Vector4, orientation: Quaternion) {
  let object = entity as GameObject;
  let facility = GameInstance.GetTeleportationFacility(this.GetGameInstance());
  if !IsDefined(object) || !IsDefined(facility) {
    return;
  }
  facility.Teleport(object, position, ToEulerAngles(orientation));
}

@addMethod(NetworkGameSystem)
public func ApplyVehiclePush(entity: ref<Entity>, impulse: Vector4) {
  let vehicle = VantorelAttachedVehicle(entity);
  if !IsDefined(vehicle) {
    return;
  }
  let mass = vehicle.GetTotalMass();
  vehicle.PhysicsWakeUp();
  vehicle.AddLinearImpulse(new Vector4(impulse.X * mass, impulse.Y * mass, impulse.Z * mass, 0.0));
}

// Knocks street props out of the way of a remote car: the box ahead of the car grows with speed.
@addMethod(NetworkGameSystem)
public func PushPropsAhead(entity: ref<Entity>, velocity: Vector4, radius: Float) {
  let vehicle = VantorelAttachedVehicle(entity);
  if !IsDefined(vehicle) {
    return;
  }
  let speed = SqrtF(velocity.X * velocity.X + velocity.Y * velocity.Y);
  if speed < 1.0 {
    return;
  }
  let forwardX = velocity.X / speed;
  let forwardY = velocity.Y / speed;
  let depth = 0.6 + MinF(speed * 0.06, 1.2);
  let at = vehicle.GetWorldPosition();
  let ahead = 2.3 + depth;
  let centre = new Vector4(at.X + forwardX * ahead, at.Y + forwardY * ahead, at.Z + 0.7, 1.0);
  let half = new Vector4(1.0, depth, 0.6, 0.0);
  let angles: EulerAngles;
  angles.Yaw = Rad2Deg(AtanF(-forwardX, forwardY));
  let queries = GameInstance.GetSpatialQueriesSystem(this.GetGameInstance());
  let effects = GameInstance.GetGameEffectSystem(this.GetGameInstance());
  if !IsDefined(queries) || !IsDefined(effects) {
    return;
  }
  if !queries.Overlap(centre, half, angles, n"Dynamic") && !queries.Overlap(centre, half, angles, n"Destructible") {
    return;
  }
  effects.RunStaticEffect(n"physicalImpulseSphere", centre, radius);
}

@addMethod(NetworkGameSystem)
public func ApplyVehicleSteer(entity: ref<Entity>, steer: Float) {
  let vehicle = VantorelAttachedVehicle(entity);
  if !IsDefined(vehicle) || this.ConfigNumber("vehicle_steer", 1.0) < 0.5 {
    return;
  }
  let anim = vehicle.GetAnimationControllerComponent();
  if !IsDefined(anim) {
    return;
  }
  anim.SetInputFloat(n"veh_curr_turn_input", steer * this.ConfigNumber("vehicle_steer_scale", 1.0));
  if this.ConfigNumber("veh_turn_rate", 1.0) < 0.5 {
    return;
  }
  let turn = 35.0;
  let modelTurn = VehicleMaxWheelTurnDeg(vehicle.GetRecordID());
  if modelTurn >= 1.0 {
    turn = MinF(modelTurn, 45.0);
  }
  anim.SetInputFloat(n"veh_curr_turn_rate", steer * turn);
}

@addMethod(NetworkGameSystem)
public func ApplyVehicleWheels(entity: ref<Entity>, degrees: Float) {
  let vehicle = VantorelAttachedVehicle(entity);
  if !IsDefined(vehicle) {
    return;
  }
  let anim = vehicle.GetAnimationControllerComponent();
  if !IsDefined(anim) {
    return;
  }
  if vehicle.IsBike() {
    anim.SetInputFloat(n"veh_rot_w_f", degrees);
    anim.SetInputFloat(n"veh_rot_w_b", degrees);
    return;
  }
  anim.SetInputFloat(n"veh_rot_w_f_l", degrees);
  anim.SetInputFloat(n"veh_rot_w_f_r", degrees);
  anim.SetInputFloat(n"veh_rot_w_b_r", degrees);
  anim.SetInputFloat(n"veh_rot_w_b_l", degrees);
}

// X gears, Y maximum RPM, Z back tyre radius, W top speed of the last gear.
@addMethod(NetworkGameSystem)
public func VehicleSetup(entity: ref<Entity>) -> Vector4 {
  let vehicle = entity as VehicleObject;
  if !IsDefined(vehicle) {
    return new Vector4(0.0, 0.0, 0.0, 0.0);
  }
  let record = vehicle.GetRecordID();
  return new Vector4(Cast<Float>(VehicleGearCount(record)), VehicleEngineMaxRPM(record), VehicleBackTireRadius(record), VehicleTopGearMaxSpeed(record));
}

// Gives the RPM the blackboard had before, so that the plug-in can follow the engine's own.
@addMethod(NetworkGameSystem)
public func ApplyVehicleBoard(entity: ref<Entity>, speed: Float, rpm: Float, gear: Int32, rpmMax: Float) -> Float {
  let vehicle = VantorelAttachedVehicle(entity);
  if !IsDefined(vehicle) {
    return -1.0;
  }
  let board = vehicle.GetBlackboard();
  if !IsDefined(board) {
    return -1.0;
  }
  let previous = board.GetFloat(n"RPMValue");
  board.SetFloat(n"SpeedValue", speed);
  board.SetFloat(n"RPMValue", rpm);
  board.SetInt(n"GearValue", gear);
  if rpmMax > 0.0 && AbsF(board.GetFloat(n"RPMMax") - rpmMax) > 1.0 {
    board.SetFloat(n"RPMMax", rpmMax);
  }
  return previous;
}

@addMethod(NetworkGameSystem)
public func VehicleFloor(entity: ref<Entity>, position: Vector4) -> Float {
  let floor = -100000.0;
  let vehicle = entity as VehicleObject;
  if !IsDefined(vehicle) {
    return floor;
  }
  let queries = GameInstance.GetSpatialQueriesSystem(this.GetGameInstance());
  if !IsDefined(queries) {
    return floor;
  }
  let from = new Vector4(position.X, position.Y, position.Z + 2.5, 1.0);
  let to = new Vector4(position.X, position.Y, position.Z - 8.0, 1.0);
  let onStatic = queries.SyncRaycastByCollisionGroup(from, to, n"Static");
  if onStatic.hit {
    floor = MaxF(floor, onStatic.position.Z);
  }
  let onTerrain = queries.SyncRaycastByCollisionGroup(from, to, n"Terrain");
  if onTerrain.hit {
    floor = MaxF(floor, onTerrain.position.Z);
  }
  return floor;
}

@addMethod(NetworkGameSystem)
public func ApplyVehicleLights(entity: ref<Entity>, brake: Bool, reverse: Bool) {
  let vehicle = VantorelAttachedVehicle(entity);
  if IsDefined(vehicle) {
    vehicle.SetBrakeLights(brake);
    vehicle.SetReverseLights(reverse);
  }
}

@addMethod(NetworkGameSystem)
public func ApplyVehicleEngine(entity: ref<Entity>, on: Bool) {
  let vehicle = VantorelAttachedVehicle(entity);
  if !IsDefined(vehicle) || vehicle.IsEngineTurnedOn() == on {
    return;
  }
  if on && !vehicle.IsVehicleTurnedOn() {
    vehicle.TurnVehicleOn(true);
  }
  vehicle.TurnEngineOn(on);
}

// Bits: 1 in the air, 2 skidding, 4 traffic physics, 8 quest or scene physics, 16 engine on,
// 32 front wheels centred, 64 vehicle on, 128 parked.
@addMethod(NetworkGameSystem)
public func VehicleProbe(entity: ref<Entity>) -> Int32 {
  let vehicle = VantorelAttachedVehicle(entity);
  if !IsDefined(vehicle) {
    return -1;
  }
  let bits = 0;
  if vehicle.IsInAir() {
    bits += 1;
  }
  if vehicle.IsSkidding(0.5) {
    bits += 2;
  }
  let physics = vehicle.GetPhysicsState();
  if physics == 1 {
    bits += 4;
  }
  if physics == 2 {
    bits += 8;
  }
  if vehicle.IsEngineTurnedOn() {
    bits += 16;
  }
  if vehicle.AreFrontWheelsCentered() {
    bits += 32;
  }
  if vehicle.IsVehicleTurnedOn() {
    bits += 64;
  }
  if vehicle.IsParked() {
    bits += 128;
  }
  return bits;
}

@addMethod(NetworkGameSystem)
public func VehicleBodySpeed(entity: ref<Entity>) -> Float {
  let vehicle = VantorelAttachedVehicle(entity);
  if !IsDefined(vehicle) {
    return -1.0;
  }
  let velocity = vehicle.GetLinearVelocity();
  return SqrtF(velocity.X * velocity.X + velocity.Y * velocity.Y + velocity.Z * velocity.Z);
}
