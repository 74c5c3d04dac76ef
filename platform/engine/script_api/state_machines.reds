// The game's state machines as their states see them: each state's OnEnter gets the machine's
// context and script interface. The states are classes of the game's own scripts.

public native struct StateResultBool {
  native let value: Bool;
  native let valid: Bool;
}

// Keeps the machine's permanent parameters across its states.
public native class StateContext extends IScriptable {
  public final native func SetPermanentBoolParameter(name: CName, value: Bool);
  // "valid" false for a parameter never set.
  public final native func GetPermanentBoolParameter(name: CName) -> StateResultBool;
}

public native class StateGameScriptInterface extends IScriptable {
  // The machine's owner (the weapon, for a weapon's machine) and the puppet that runs it.
  native let owner: wref<GameObject>;
  native let executionOwner: wref<GameObject>;
}

// The weapon's shot: entered as it fires.
public class ShootEvents extends IScriptable {
  protected func OnEnter(stateContext: ref<StateContext>, scriptInterface: ref<StateGameScriptInterface>) {}
}
