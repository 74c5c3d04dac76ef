module Vantorel.World

// The server's teleport floors next to lift cars. The feature itself is still to come: until then
// the server's list is dropped.
public class VantorelLiftFloors extends ScriptableSystem {
  public static func Get(game: GameInstance) -> ref<VantorelLiftFloors> {
    return GameInstance.GetScriptableSystemsContainer(game).Get(n"Vantorel.World.VantorelLiftFloors") as VantorelLiftFloors;
  }
  // The whole "LIFTFLOORS" text.
  public func SetFloors(packet: String) {}
}
