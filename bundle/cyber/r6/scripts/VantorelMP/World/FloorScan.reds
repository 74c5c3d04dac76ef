module Vantorel.World

// The owner's floor scan that the server starts. The feature itself is still to come: until then
// a scan never starts.
public class VantorelFloorScan extends ScriptableSystem {
  public static func Get(game: GameInstance) -> ref<VantorelFloorScan> {
    return GameInstance.GetScriptableSystemsContainer(game).Get(n"Vantorel.World.VantorelFloorScan") as VantorelFloorScan;
  }
  // The text after "SCANFLOORS|": from, to, floor height and grid flag, or "STOP".
  public func Start(arguments: String) {}
}
