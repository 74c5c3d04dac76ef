module Vantorel.Tests.Acts

import Vantorel.Network.Managers.*
import Vantorel.Characters.VantorelCharacterSystem

// The copies' hands and the played character as the test programs them, and entry points into
// the remote acts and aim.
public static native func TestHeld() -> TweakDBID;
public static native func TestHandSettled() -> Bool;
public static native func TestPlaying() -> Bool;

@wrapMethod(VantorelCopyWeapons)
public func Held(puppet: ref<ScriptedPuppet>) -> TweakDBID {
  return TestHeld();
}

@wrapMethod(VantorelCopyWeapons)
public func Settled(puppet: ref<ScriptedPuppet>) -> Bool {
  return TestHandSettled();
}

@wrapMethod(VantorelCharacterSystem)
public func IsPlaying() -> Bool {
  return TestPlaying();
}

public func TestAct(puppet: ref<ScriptedPuppet>, act: String) {
  VantorelRemoteActs.Get(GetGameInstance()).Apply(puppet, act);
}

public func TestAim(puppet: ref<ScriptedPuppet>, pitch: Float, yaw: Float) {
  VantorelRemoteAim.Get(GetGameInstance()).Apply(puppet, pitch, yaw);
}

// The obstacle in front of the player, as the obstacle system describes it to the state.
public func TestObstacle(scriptInterface: ref<StateGameScriptInterface>, top: Vector4, extent: Float, end: Vector4, behind: Vector4, direction: Vector4) {
  let desc = new ClimbDescription();
  desc.topPoint = top;
  desc.topExtent = extent;
  desc.obstacleEnd = end;
  desc.behindPoint = behind;
  let info = new PlayerClimbInfo();
  info.climbValid = true;
  info.descResult = desc;
  info.inputDirection = direction;
  let obstacles = new ObstacleSystem();
  obstacles.climbInfo = info;
  scriptInterface.obstacles = obstacles;
}

// Where the head of a copy is made to look: the offset's yaw and pitch in degrees.
@wrapMethod(EntityPositionProvider)
public final func SetWorldOffset(offset: Vector4) {
  let flat = SqrtF(offset.X * offset.X + offset.Y * offset.Y);
  let yaw = Rad2Deg(AtanF(-offset.X, offset.Y));
  let pitch = Rad2Deg(AtanF(offset.Z, flat));
  Note("look yaw " + FloatToStringPrec(yaw, 1) + " pitch " + FloatToStringPrec(pitch, 1) + " at " + FloatToStringPrec(SqrtF(flat * flat + offset.Z * offset.Z), 1));
  wrappedMethod(offset);
}
