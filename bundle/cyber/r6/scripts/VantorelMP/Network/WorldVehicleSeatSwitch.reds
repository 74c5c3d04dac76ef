module Vantorel.Network.Managers

// In a session the server keeps every seat, so a passenger switches seats only on the way out.
@wrapMethod(VehicleTransition)
protected final func PassangerSwitchSeatsCondition(stateContext: ref<StateContext>, scriptInterface: ref<StateGameScriptInterface>) -> Bool {
  if !VantorelMP_IsActive() {
    return wrappedMethod(stateContext, scriptInterface);
  }
  if !VantorelPermanentTrue(stateContext, n"validSwitchSeatExitRequest") || !VantorelPermanentTrue(stateContext, n"validExitAfterSwitchRequest") {
    return false;
  }
  return wrappedMethod(stateContext, scriptInterface);
}

public func VantorelPermanentTrue(stateContext: ref<StateContext>, name: CName) -> Bool {
  let parameter = stateContext.GetPermanentBoolParameter(name);
  return parameter.valid && parameter.value;
}
