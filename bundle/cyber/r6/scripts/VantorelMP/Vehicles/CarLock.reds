module Vantorel.Vehicles

// The car lock. The feature itself is still to come: until then this answers what a missing
// feature answers.
public class VantorelCarLock extends ScriptableSystem {
  public static func Get(game: GameInstance) -> ref<VantorelCarLock> {
    return GameInstance.GetScriptableSystemsContainer(game).Get(n"Vantorel.Vehicles.VantorelCarLock") as VantorelCarLock;
  }
  // A page command of this system's group: the whole event name and the payload.
  public func OnWeb(event: String, payload: String) {}

  // G at nobody: the own car's lock menu; true when it opened. No car lock yet: never.
  public func TryMenu() -> Bool {
    return false;
  }

  // The server locked or unlocked a car the player knows.
  public func OnLockChanged(netId: String, locked: Bool) {}
}
