module Vantorel.Camera

// The third-person camera and the local double. The feature itself is still to come: until then
// this answers what a missing feature answers.
public class VantorelThirdPersonSystem extends ScriptableSystem {
  public static func Get(game: GameInstance) -> ref<VantorelThirdPersonSystem> {
    return GameInstance.GetScriptableSystemsContainer(game).Get(n"Vantorel.Camera.VantorelThirdPersonSystem") as VantorelThirdPersonSystem;
  }

  public func SetFrameDelta(dt: Float) {}

  public func OnFrame() {}

  // The local double while it is shown; none otherwise.
  public func Double() -> ref<ScriptedPuppet> {
    return null;
  }

  // The local double's check against the avatar bench's copy of the player.
  public func SelfTest() {}
}
