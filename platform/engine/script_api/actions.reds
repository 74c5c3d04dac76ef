// Upper-body actions as the game's AI plays them: the action features of a puppet's graph, the
// player state classes of melee attacks, climbs and vaults with the obstacle system's climb
// info, look-ats toward a position provider, and the item records' type and tags.

// An AI action's phase (0 none, 1 startup, 2 active or held, 3 recovery) and its length in
// seconds, -1 for held; applied under the action's name.
public native class AnimFeature_AIAction extends AnimFeature {
  native let state: Int32;
  native let stateDuration: Float;
}

// The clip an AI action would feed the graph: its phase plays the part of the clip marked with
// it, stretched to the duration.
public native class animAnimFeature_AIActionAnimation extends AnimFeature {
  native let state: Int32;
  native let stateDuration: Float;
  native let animVariation: Int32;
  native let animationName: CName;
}

enum gamePSMUpperBodyStates {
  Default = 0,
  Aim = 1,
  Reload = 2,
  ChargedThrow = 3,
  TemporaryUnequip = 4,
}

enum gamePSMMeleeWeapon {
  Default = 0,
  ComboAttack = 1,
  FinalAttack = 2,
  StrongAttack = 3,
  Block = 4,
  Deflect = 5,
  Parried = 6,
  Hold = 7,
}

// The player's melee attack state, entered at each attack of a series.
public class MeleeAttackGenericEvents extends IScriptable {
  protected func OnEnter(stateContext: ref<StateContext>, scriptInterface: ref<StateGameScriptInterface>) {}

  // Where the attack aims from: the active camera.
  protected func GetCameraTransformForMelee(scriptInterface: ref<StateGameScriptInterface>) -> Transform {
    let transform: Transform;
    GameInstance.GetCameraSystem(GetGameInstance()).GetActiveCameraWorldTransform(transform);
    return transform;
  }
}

public class ClimbEvents extends IScriptable {
  protected func OnEnter(stateContext: ref<StateContext>, scriptInterface: ref<StateGameScriptInterface>) {}
}

public class VaultEvents extends IScriptable {
  protected func OnEnter(stateContext: ref<StateContext>, scriptInterface: ref<StateGameScriptInterface>) {}
}

// What the obstacle in front of the player offers to climb or vault over.
public native class ClimbDescription extends IScriptable {
  native let topPoint: Vector4;
  native let topExtent: Float;
  native let obstacleEnd: Vector4;
  native let behindPoint: Vector4;
}

public native class PlayerClimbInfo extends IScriptable {
  native let climbValid: Bool;
  native let descResult: ref<ClimbDescription>;
  native let inputDirection: Vector4;
}

public native class ObstacleSystem extends IScriptable {
  native let climbInfo: ref<PlayerClimbInfo>;
}

@addMethod(StateGameScriptInterface)
public final func GetObstacleSystem() -> ref<ObstacleSystem> {
  return this.obstacles;
}

@addField(StateGameScriptInterface)
public let obstacles: ref<ObstacleSystem>;

@addMethod(ObstacleSystem)
public final func GetCurrentClimbInfo(owner: ref<GameObject>) -> ref<PlayerClimbInfo> {
  return this.climbInfo;
}

enum animLookAtStyle {
  VerySlow = 0,
  Slow = 1,
  Normal = 2,
  Fast = 3,
  VeryFast = 4,
}

public native class IPositionProvider extends IScriptable {}

// A point on an entity: its local offset turns with the entity, the world offset does not.
public native class EntityPositionProvider extends IPositionProvider {
  native let entity: wref<Entity>;
  native let localOffset: Vector4;
  native let worldOffset: Vector4;
}

@addMethod(IPositionProvider)
public static func CreateEntityPositionProvider(entity: ref<Entity>, localOffset: Vector4) -> ref<EntityPositionProvider> {
  let provider = new EntityPositionProvider();
  provider.entity = entity;
  provider.localOffset = localOffset;
  return provider;
}

@addMethod(EntityPositionProvider)
public final func SetWorldOffset(offset: Vector4) {
  this.worldOffset = offset;
}

public native struct LookAtPartRequest {
  native let partName: CName;
  native let weight: Float;
  native let suppress: Float;
  native let mode: Int32;
}

// A look-at queued on an entity; a limit of 0 is none.
public native class LookAtAddEvent extends Event {
  native let targetPositionProvider: ref<IPositionProvider>;
  native let bodyPart: CName;
  native let style: animLookAtStyle;
  native let softLimitDegrees: Float;
  native let hardLimitDegrees: Float;
  native let backLimitDegrees: Float;
  native let hardLimitDistance: Float;
  native let additionalParts: array<LookAtPartRequest>;
}

public native class LookAtRemoveEvent extends Event {
  native let lookAtRef: ref<LookAtAddEvent>;
}

