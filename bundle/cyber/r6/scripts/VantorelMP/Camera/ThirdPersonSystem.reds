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

  // The camera's step that follows the head of a seated player, from the cars' tick.
  public func CarHeadTick() {}

  // Our own camera over the car, for cars whose cameras the game does not switch.
  public func SetCarView(on: Bool) {}

  public func IsCarView() -> Bool {
    return false;
  }

  // True when this system took the passenger's camera key.
  public func TogglePassengerView() -> Bool {
    return false;
  }
}
