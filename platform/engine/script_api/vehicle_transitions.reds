// The player's vehicle state machine as its transitions ask it.

public class VehicleTransition extends IScriptable {
  // The stand-in game lets a passenger switch seats whenever he asks.
  protected final func PassangerSwitchSeatsCondition(stateContext: ref<StateContext>, scriptInterface: ref<StateGameScriptInterface>) -> Bool {
    return true;
  }
}
