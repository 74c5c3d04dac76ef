module Vantorel.Tests

import Vantorel.Camera.VantorelThirdPersonSystem

// The local double as the test shows it; the system's own answer where the test shows none.
@addField(VantorelThirdPersonSystem)
public let testDouble: wref<ScriptedPuppet>;

@wrapMethod(VantorelThirdPersonSystem)
public func Double() -> ref<ScriptedPuppet> {
  return IsDefined(this.testDouble) ? this.testDouble : wrappedMethod();
}

public func TestShowDouble(puppet: ref<ScriptedPuppet>) {
  VantorelThirdPersonSystem.Get(GetGameInstance()).testDouble = puppet;
}
