module Vantorel.Tests.ThirdPerson

import Vantorel.Camera.VantorelThirdPersonSystem

// The third-person camera's car view as a test sets it, and what the cars' system asked of it.
public class TestThirdPerson extends ScriptableSystem {
  public let carView: Bool;
  public let takesKey: Bool;
}

public func TestThirdPersonState() -> ref<TestThirdPerson> {
  return GameInstance.GetScriptableSystemsContainer(GetGameInstance()).Get(n"Vantorel.Tests.ThirdPerson.TestThirdPerson") as TestThirdPerson;
}

public func TestThirdPersonTakesKey(takes: Bool) {
  TestThirdPersonState().takesKey = takes;
}

@wrapMethod(VantorelThirdPersonSystem)
public func SetCarView(on: Bool) {
  Note(on ? "car view on" : "car view off");
  TestThirdPersonState().carView = on;
  wrappedMethod(on);
}

@wrapMethod(VantorelThirdPersonSystem)
public func IsCarView() -> Bool {
  return TestThirdPersonState().carView;
}

@wrapMethod(VantorelThirdPersonSystem)
public func TogglePassengerView() -> Bool {
  return TestThirdPersonState().takesKey;
}
