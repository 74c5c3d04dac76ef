module Vantorel.Jobs

// Civil jobs and the taxi service. The feature itself is still to come: until then this answers
// what a missing feature answers.
public class VantorelCivilSystem extends ScriptableSystem {
  public static func Get(game: GameInstance) -> ref<VantorelCivilSystem> {
    return GameInstance.GetScriptableSystemsContainer(game).Get(n"Vantorel.Jobs.VantorelCivilSystem") as VantorelCivilSystem;
  }

  // The character system offers each character-channel text here, after the territories.
  public static func Route(game: GameInstance, text: String) -> Bool {
    let system = VantorelCivilSystem.Get(game);
    return VantorelMP_IsActive() && IsDefined(system) && system.OnPacket(text);
  }

  // True when the text was this system's.
  public func OnPacket(text: String) -> Bool {
    return false;
  }

  // The job tracker's texts as the HUD page shows them; off without a job.
  public func TrackerOn() -> Bool {
    return false;
  }
  public func TrackerTitle() -> String {
    return "";
  }
  public func TrackerLabel() -> String {
    return "";
  }
  public func TrackerInfo() -> String {
    return "";
  }
}
