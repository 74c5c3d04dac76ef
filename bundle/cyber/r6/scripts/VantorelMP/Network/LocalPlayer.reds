module Vantorel.Network.Managers

import Vantorel.Jobs.VantorelJobsSystem

// The local player as the plug-in samples it (seat, stance, move flags, aim, the car's RPM), and
// the health the server gives it.

@addMethod(NetworkGameSystem)
public func LocalSeatEntity() -> EntityID {
  return VantorelLocalSeat(this.GetGameInstance());
}

@addMethod(NetworkGameSystem)
public func IsLocalCrouching() -> Bool {
  let board = VantorelPlayerStates(this.GetGameInstance());
  if !IsDefined(board) {
    return false;
  }
  return VantorelCrouchLocomotion(board.GetInt(n"Locomotion"));
}

// Bit 1 crouching, 2 sprinting, 4 in the air, 8 a held slow walk; 0 without a player.
@addMethod(NetworkGameSystem)
public func LocalMoveFlags() -> Int32 {
  let board = VantorelPlayerStates(this.GetGameInstance());
  if !IsDefined(board) {
    return 0;
  }
  let locomotion = board.GetInt(n"Locomotion");
  let detailed = board.GetInt(n"LocomotionDetailed");
  let flags = 0;
  if VantorelCrouchLocomotion(locomotion) {
    flags += 1;
  }
  if detailed == Cast<Int32>(EnumInt(gamePSMDetailedLocomotionStates.Sprint)) || detailed == Cast<Int32>(EnumInt(gamePSMDetailedLocomotionStates.CrouchSprint)) {
    flags += 2;
  }
  if VantorelAirborne(detailed) {
    flags += 4;
  }
  if locomotion == Cast<Int32>(EnumInt(gamePSMLocomotionStates.Default)) && detailed == Cast<Int32>(EnumInt(gamePSMDetailedLocomotionStates.Crouch)) {
    flags += 8;
  }
  return flags;
}

// The active camera's forward as X pitch and Y yaw in degrees.
@addMethod(NetworkGameSystem)
public func LocalAim() -> Vector4 {
  let game = this.GetGameInstance();
  let camera = GameInstance.GetCameraSystem(game);
  if !IsDefined(GetPlayer(game)) || !IsDefined(camera) {
    return new Vector4(0.0, 0.0, 0.0, 0.0);
  }
  let forward = camera.GetActiveCameraForward();
  let flat = SqrtF(forward.X * forward.X + forward.Y * forward.Y);
  let pitch = Rad2Deg(AtanF(forward.Z, flat));
  let yaw = Rad2Deg(AtanF(-forward.X, forward.Y));
  return new Vector4(pitch, yaw, 0.0, 0.0);
}

@addMethod(NetworkGameSystem)
public func LocalVehicleRpm(entity: ref<Entity>) -> Float {
  let vehicle = entity as VehicleObject;
  if !IsDefined(vehicle) {
    return 0.0;
  }
  let board = vehicle.GetBlackboard();
  if !IsDefined(board) {
    return 0.0;
  }
  return board.GetFloat(n"RPMValue");
}

@addMethod(NetworkGameSystem)
public func ApplyLocalHealth(health: Float, maxHealth: Float, damage: Float, dead: Bool, respawned: Bool) {
  let game = this.GetGameInstance();
  let player = GetPlayer(game);
  if !IsDefined(player) {
    return;
  }
  VantorelSetHealth(game, player.GetEntityID(), MaxF(1.0, 100.0 * health / MaxF(1.0, maxHealth)));
  if dead || damage > 0.0 {
    return;
  }
  let jobs = VantorelJobsSystem.Get(game);
  if IsDefined(jobs) {
    jobs.OnServerAlive();
  }
}

// The vehicle the local player sits in; the empty id on foot.
public func VantorelLocalSeat(game: GameInstance) -> EntityID {
  let none: EntityID;
  let player = GetPlayer(game);
  if !IsDefined(player) {
    return none;
  }
  let vehicle = GetMountedVehicle(player);
  if !IsDefined(vehicle) {
    return none;
  }
  return vehicle.GetEntityID();
}

// The local player's state machine values; null without a player.
public func VantorelPlayerStates(game: GameInstance) -> ref<IBlackboard> {
  let player = GetPlayer(game);
  let boards = GameInstance.GetBlackboardSystem(game);
  if !IsDefined(player) || !IsDefined(boards) {
    return null;
  }
  return boards.GetLocalInstanced(player.GetEntityID(), n"PlayerStateMachine");
}

public func VantorelCrouchLocomotion(locomotion: Int32) -> Bool {
  return locomotion == Cast<Int32>(EnumInt(gamePSMLocomotionStates.Crouch)) || locomotion == Cast<Int32>(EnumInt(gamePSMLocomotionStates.CrouchSprint));
}

public func VantorelAirborne(detailed: Int32) -> Bool {
  let airborne: array<gamePSMDetailedLocomotionStates>;
  ArrayPush(airborne, gamePSMDetailedLocomotionStates.Jump);
  ArrayPush(airborne, gamePSMDetailedLocomotionStates.DoubleJump);
  ArrayPush(airborne, gamePSMDetailedLocomotionStates.ChargeJump);
  ArrayPush(airborne, gamePSMDetailedLocomotionStates.HoverJump);
  ArrayPush(airborne, gamePSMDetailedLocomotionStates.AirHover);
  ArrayPush(airborne, gamePSMDetailedLocomotionStates.AirThrusters);
  ArrayPush(airborne, gamePSMDetailedLocomotionStates.DodgeAir);
  ArrayPush(airborne, gamePSMDetailedLocomotionStates.Fall);
  ArrayPush(airborne, gamePSMDetailedLocomotionStates.SuperheroFall);
  ArrayPush(airborne, gamePSMDetailedLocomotionStates.SlideFall);
  ArrayPush(airborne, gamePSMDetailedLocomotionStates.LadderJump);
  for state in airborne {
    if Cast<Int32>(EnumInt(state)) == detailed {
      return true;
    }
  }
  return false;
}
