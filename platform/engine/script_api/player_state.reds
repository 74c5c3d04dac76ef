// The local player's state machine values, read through blackboards, and the active camera.

public native class IBlackboard extends IScriptable {
  public final native func GetInt(id: CName) -> Int32;
  public final native func GetFloat(id: CName) -> Float;
  public final native func SetInt(id: CName, value: Int32);
  public final native func SetFloat(id: CName, value: Float);
}

enum gamePSMLocomotionStates {
  Default = 0,
  Crouch = 1,
  Sprint = 2,
  CrouchSprint = 3,
  Jump = 4,
  Kereznikov = 5,
}

enum gamePSMDetailedLocomotionStates {
  NotInBaseLocomotion = 0,
  Stand = 1,
  AimWalk = 2,
  Crouch = 3,
  Sprint = 4,
  Slide = 5,
  SlideFall = 6,
  Dodge = 7,
  Climb = 8,
  Vault = 9,
  Ladder = 10,
  LadderSprint = 11,
  LadderSlide = 12,
  LadderJump = 13,
  Fall = 14,
  AirThrusters = 15,
  AirHover = 16,
  SuperheroFall = 17,
  Jump = 18,
  DoubleJump = 19,
  ChargeJump = 20,
  HoverJump = 21,
  DodgeAir = 22,
  RegularLand = 23,
  HardLand = 24,
  VeryHardLand = 25,
  DeathLand = 26,
  SuperheroLand = 27,
  SuperheroLandRecovery = 28,
  Knockdown = 29,
  CrouchSprint = 30,
  Kereznikov = 31,
}

public native class BlackboardSystem extends IGameSystem {
  // The player state machine's blackboard of the local player; null without one.
  public final native func GetLocalInstanced(entityID: EntityID, definition: CName) -> ref<IBlackboard>;
}

public native class CameraSystem extends IGameSystem {
  // The active camera's forward direction in world space (W 0).
  public final native func GetActiveCameraForward() -> Vector4;
  // The active camera's world position and orientation.
  public final native func GetActiveCameraWorldTransform(out worldTransform: Transform) -> Bool;
  // The world point on the screen: X right and Y up, -1 to 1 at the edges (16:9, the horizontal
  // field of view), Z its depth, W 1; a point behind the camera answers all zero.
  public final native func ProjectPoint(worldSpacePoint: Vector4) -> Vector4;
}
