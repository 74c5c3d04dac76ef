module Vantorel.World

// The role-play places of the city and their map pins. The feature itself is still to come: until
// then this answers what a missing feature answers.
public class VantorelPlacesSystem extends ScriptableSystem {
  public static func Get(game: GameInstance) -> ref<VantorelPlacesSystem> {
    return GameInstance.GetScriptableSystemsContainer(game).Get(n"Vantorel.World.VantorelPlacesSystem") as VantorelPlacesSystem;
  }

  // The character system offers each character-channel text here, after the owned cars.
  public static func Route(game: GameInstance, text: String) -> Bool {
    let system = VantorelPlacesSystem.Get(game);
    return VantorelMP_IsActive() && IsDefined(system) && system.OnPacket(text);
  }

  // True when the text was this system's.
  public func OnPacket(text: String) -> Bool {
    return false;
  }
}
