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

// The player's vitals (player_vitals.h), the "Vitals" value of his "PlayerStateMachine" board.
enum gamePSMVitals {
  Alive = 0,
  Dead = 1,
  Resurrect = 2,
}

// The player's death state: asked each frame whether he comes back (a second heart; none here).
public class DeathDecisionsWithResurrection extends IScriptable {
  protected func ToResurrect(stateContext: ref<StateContext>, scriptInterface: ref<StateGameScriptInterface>) -> Bool {
    return false;
  }
}

// The resurrect state: asked each frame whether the player dies after all, as he does while his
// health is empty.
public class ResurrectDecisions extends IScriptable {
  protected func ToDeath(stateContext: ref<StateContext>, scriptInterface: ref<StateGameScriptInterface>) -> Bool {
    let player = scriptInterface.executionOwner;
    if !IsDefined(player) {
      return false;
    }
    let pools = GameInstance.GetStatPoolsSystem(GetGameInstance());
    return pools.GetStatPoolValue(ToStatsObjectID(player.GetEntityID()), gamedataStatPoolType.Health, true) <= 0.0;
  }
}

public class ResurrectEvents extends IScriptable {
  protected func OnExit(stateContext: ref<StateContext>, scriptInterface: ref<StateGameScriptInterface>) {}
}
