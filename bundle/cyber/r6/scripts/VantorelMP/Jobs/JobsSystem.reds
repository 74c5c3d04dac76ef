module Vantorel.Jobs

// Factions, duty, the player menu, the terminal and the downed state. The feature itself is still
// to come: until then this answers what a missing feature answers.
public class VantorelJobsSystem extends ScriptableSystem {
  public static func Get(game: GameInstance) -> ref<VantorelJobsSystem> {
    return GameInstance.GetScriptableSystemsContainer(game).Get(n"Vantorel.Jobs.VantorelJobsSystem") as VantorelJobsSystem;
  }

  // The character system offers each character-channel text here, after the faction wardrobe.
  public static func Route(game: GameInstance, text: String) -> Bool {
    let system = VantorelJobsSystem.Get(game);
    return VantorelMP_IsActive() && IsDefined(system) && system.OnPacket(text);
  }

  // True when the text was this system's.
  public func OnPacket(text: String) -> Bool {
    return false;
  }

  // The server sees the local player alive (its health came without damage).
  public func OnServerAlive() {}

  // A page command of this system's group: the whole event name and the payload.
  public func OnWeb(event: String, payload: String) {}
}
