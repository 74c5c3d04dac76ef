module Vantorel.Tests.Double

import Vantorel.Camera.*
import Vantorel.Network.Managers.*
import Vantorel.Characters.VantorelCharacterSystem

// What reaches the copies' hands from the local double, and the test bench's item, the drive's
// motion, a parts walk and a warm-up as a test makes them.
@wrapMethod(VantorelCopyWeapons)
public func Want(puppet: ref<ScriptedPuppet>, item: TweakDBID) {
  Note("want " + TDBID.ToStringDEBUG(item));
  wrappedMethod(puppet, item);
}

public func TestBenchHold(item: String) {
  VantorelTestBench.Get(GetGameInstance()).hold = item;
}

public func TestMotion(drive: ref<VantorelDoubleDrive>, moving: Bool, vx: Float, vy: Float) {
  drive.moving = moving;
  drive.velocity = new Vector4(vx, vy, 0.0, 0.0);
  drive.speed = SqrtF(vx * vx + vy * vy);
}

public func TestWalk() -> ref<VantorelPartsWalk> {
  return new VantorelPartsWalk();
}

public func TestWarmUp() -> ref<VantorelTppWarmUp> {
  return new VantorelTppWarmUp();
}

// Whether a character is played, as a test sets it; played unless a test says otherwise.
public class TestDoubleCharacter extends ScriptableSystem {
  public let notPlayed: Bool;
}

public func TestCharacterPlayed(played: Bool) {
  let state = GameInstance.GetScriptableSystemsContainer(GetGameInstance()).Get(n"Vantorel.Tests.Double.TestDoubleCharacter") as TestDoubleCharacter;
  state.notPlayed = !played;
}

@wrapMethod(VantorelCharacterSystem)
public func IsPlaying() -> Bool {
  let state = GameInstance.GetScriptableSystemsContainer(GetGameInstance()).Get(n"Vantorel.Tests.Double.TestDoubleCharacter") as TestDoubleCharacter;
  return !state.notPlayed;
}
