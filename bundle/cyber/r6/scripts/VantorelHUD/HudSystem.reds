module VantorelHUD

// The HUD additions under the game's health bar. The feature itself is still to come: until then
// this answers what a missing feature answers.
public class VantorelHUDSystem extends ScriptableSystem {
  public static func Get(game: GameInstance) -> ref<VantorelHUDSystem> {
    return GameInstance.GetScriptableSystemsContainer(game).Get(n"VantorelHUD.VantorelHUDSystem") as VantorelHUDSystem;
  }
  // The server's balance for the money row.
  public func SetMoney(cash: Int64, bank: Int64) {}
  public func HideMoney() {}
}
