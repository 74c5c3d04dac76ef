module Vantorel.Network.Managers

// The local player's melee attacks, climbs and vaults, stored on the player for the remote acts'
// watch of the frame tick; the hooks only store, so they need no check of the session.

@addField(PlayerPuppet)
public let m_vantorelSwings: Int32;

@addField(PlayerPuppet)
public let m_vantorelTravSerial: Int32;

// 1 climb, 2 vault.
@addField(PlayerPuppet)
public let m_vantorelTravKind: Int32;

@addField(PlayerPuppet)
public let m_vantorelTravFrom: Vector4;

@addField(PlayerPuppet)
public let m_vantorelTravTo: Vector4;

@addField(PlayerPuppet)
public let m_vantorelTravHeight: Float;

@addField(PlayerPuppet)
public let m_vantorelTravDepth: Float;

@addField(PlayerPuppet)
public let m_vantorelTravFast: Bool;

@addField(PlayerPuppet)
public let m_vantorelTravSeen: Int32;

@addField(PlayerPuppet)
public let m_vantorelTravSeenKind: Int32;

// 0 full query, 1 no climb info, 2 no description.
@addField(PlayerPuppet)
public let m_vantorelTravMiss: Int32;

// The blackboard stays "combo attack" through a series, so the entries are counted.
@wrapMethod(MeleeAttackGenericEvents)
protected func OnEnter(stateContext: ref<StateContext>, scriptInterface: ref<StateGameScriptInterface>) {
  let player = scriptInterface.executionOwner as PlayerPuppet;
  if IsDefined(player) {
    player.m_vantorelSwings += 1;
  }
  wrappedMethod(stateContext, scriptInterface);
}

@wrapMethod(ClimbEvents)
protected func OnEnter(stateContext: ref<StateContext>, scriptInterface: ref<StateGameScriptInterface>) {
  wrappedMethod(stateContext, scriptInterface);
  VantorelNoteTraversal(scriptInterface, 1);
}

@wrapMethod(VaultEvents)
protected func OnEnter(stateContext: ref<StateContext>, scriptInterface: ref<StateGameScriptInterface>) {
  wrappedMethod(stateContext, scriptInterface);
  VantorelNoteTraversal(scriptInterface, 2);
}

// Marks the trace and, with the obstacle's description, stores the move: a climb to the top
// point 0.5 m on along the player's forward, a vault to the obstacle's end 0.5 m on along the
// input direction.
public func VantorelNoteTraversal(scriptInterface: ref<StateGameScriptInterface>, kind: Int32) {
  let player = scriptInterface.executionOwner as PlayerPuppet;
  if !IsDefined(player) {
    return;
  }
  player.m_vantorelTravSeen += 1;
  player.m_vantorelTravSeenKind = kind;
  let obstacles = scriptInterface.GetObstacleSystem();
  let info = IsDefined(obstacles) ? obstacles.GetCurrentClimbInfo(player) : null;
  if !IsDefined(info) {
    player.m_vantorelTravMiss = 1;
    return;
  }
  let desc = info.descResult;
  if !IsDefined(desc) {
    player.m_vantorelTravMiss = 2;
    return;
  }
  player.m_vantorelTravMiss = 0;
  let from = player.GetWorldPosition();
  let to: Vector4;
  let fast = false;
  if kind == 1 {
    let forward = Quaternion.GetForward(player.GetWorldOrientation());
    to = new Vector4(desc.topPoint.X + forward.X * 0.5, desc.topPoint.Y + forward.Y * 0.5, desc.topPoint.Z, 1.0);
  } else {
    let along = Vector4.Normalize2D(info.inputDirection);
    to = new Vector4(desc.obstacleEnd.X + along.X * 0.5, desc.obstacleEnd.Y + along.Y * 0.5, MaxF(desc.behindPoint.Z, from.Z), 1.0);
    let velocity = player.GetLinearVelocity();
    fast = SqrtF(velocity.X * velocity.X + velocity.Y * velocity.Y) > 4.5;
  }
  player.m_vantorelTravFrom = from;
  player.m_vantorelTravTo = to;
  player.m_vantorelTravHeight = desc.topPoint.Z - from.Z;
  player.m_vantorelTravDepth = ClampF(desc.topExtent, 0.0, 4.0);
  player.m_vantorelTravFast = fast;
  player.m_vantorelTravKind = kind;
  player.m_vantorelTravSerial += 1;
}
