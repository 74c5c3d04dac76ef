module Vantorel.Network.Managers

// The weapons in remote copies' hands. The feature itself is still to come: until then this
// answers what a missing feature answers.
public class VantorelCopyWeapons extends ScriptableSystem {
  public static func Get(game: GameInstance) -> ref<VantorelCopyWeapons> {
    return GameInstance.GetScriptableSystemsContainer(game).Get(n"Vantorel.Network.Managers.VantorelCopyWeapons") as VantorelCopyWeapons;
  }

  // The weapon the copy should hold; an empty record for empty hands.
  public func Want(puppet: ref<ScriptedPuppet>, item: TweakDBID) {}

  // The weapon the copy holds; an empty record when none.
  public func Held(puppet: ref<ScriptedPuppet>) -> TweakDBID {
    let empty: TweakDBID;
    return empty;
  }

  // Whether the copy's hand holds what it should, no change under way.
  public func Settled(puppet: ref<ScriptedPuppet>) -> Bool {
    return true;
  }

  public func OnFrame() {}
}
