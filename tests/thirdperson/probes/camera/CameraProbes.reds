module Vantorel.Tests.Tpp

import Vantorel.Camera.VantorelThirdPersonSystem
import Vantorel.Camera.VantorelTppDouble
import Vantorel.Characters.VantorelCharacterSystem
import Vantorel.Vehicles.VantorelVehicleSystem

// The third-person camera's neighbours as a test sets them: a double that shows, refuses its
// look or is never made, a character in play, the character screens and the showroom.
public class TestTpp extends ScriptableSystem {
  public let playing: Bool;
  public let onStage: Bool;
  public let showroom: Bool;
  // 0 a double that shows at once, 1 one that never shows, 2 one that gives up, 3 none at all.
  public let doubleKind: Int32;
  public let lookMode: Bool;
}

public func TestTppState() -> ref<TestTpp> {
  return GameInstance.GetScriptableSystemsContainer(GetGameInstance()).Get(n"Vantorel.Tests.Tpp.TestTpp") as TestTpp;
}

public func TestTppSet(playing: Bool, onStage: Bool, showroom: Bool) {
  let state = TestTppState();
  state.playing = playing;
  state.onStage = onStage;
  state.showroom = showroom;
}

public func TestTppDouble(kind: Int32, lookMode: Bool) {
  TestTppState().doubleKind = kind;
  TestTppState().lookMode = lookMode;
}

// Notes what the camera asks of it.
public class TestTppDoubleBody extends VantorelTppDouble {
  public let kind: Int32;
  public let lookMode: Bool;
  public let poseView: Bool;
  public let frames: Int32;

  public func Tick(player: ref<PlayerPuppet>, dt: Float) {
    this.frames += 1;
  }

  public func IsShown() -> Bool {
    return this.kind == 0;
  }

  public func GaveUp() -> Bool {
    return this.kind == 2 && this.frames >= 300;
  }

  public func IsLookMode() -> Bool {
    return this.lookMode;
  }

  public func PoseView() -> Bool {
    return this.poseView;
  }

  public func Hold(on: Bool) {
    if on {
      Note("double held");
    }
  }

  public func Remove() {
    Note("double removed");
  }
}

@wrapMethod(VantorelThirdPersonSystem)
public func NewDouble(player: ref<PlayerPuppet>, poseView: Bool) -> ref<VantorelTppDouble> {
  let state = TestTppState();
  if state.doubleKind == 3 {
    return null;
  }
  let body = new TestTppDoubleBody();
  body.kind = state.doubleKind;
  body.lookMode = state.lookMode;
  body.poseView = poseView;
  Note("double made" + (poseView ? " for the pose view" : ""));
  return body;
}

@wrapMethod(VantorelCharacterSystem)
public func IsPlaying() -> Bool {
  return TestTppState().playing || wrappedMethod();
}

@wrapMethod(VantorelCharacterSystem)
public func IsOnStage() -> Bool {
  return TestTppState().onStage || wrappedMethod();
}

@wrapMethod(VantorelVehicleSystem)
public func IsInShowroom() -> Bool {
  return TestTppState().showroom || wrappedMethod();
}
