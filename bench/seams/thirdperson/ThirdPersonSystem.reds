module Vantorel.Camera

// The third-person camera and the local double as a missing feature answers, for the benchmarks
// that measure the systems it stands on without them.
public class VantorelThirdPersonSystem extends ScriptableSystem {
  public static func Get(game: GameInstance) -> ref<VantorelThirdPersonSystem> {
    return GameInstance.GetScriptableSystemsContainer(game).Get(n"Vantorel.Camera.VantorelThirdPersonSystem") as VantorelThirdPersonSystem;
  }

  // Screens with a camera of their own call this: third person goes off for good.
  public static func ForceFirst(game: GameInstance, reason: String) {
    let system = VantorelThirdPersonSystem.Get(game);
    if IsDefined(system) {
      system.Disable(reason);
    }
  }

  // Fills a spawn description with the double's look, layer or ITP record and template.
  public static func DoubleTemplate(blueprint: ref<DynamicEntitySpec>, female: Bool) {
    VantorelTppDouble.Template(blueprint, female);
  }

  public func Toggle() {}

  public func Enable() {}

  public func Disable(reason: String) {}

  public func IsEnabled() -> Bool {
    return false;
  }

  public func SetFrameDelta(dt: Float) {}

  public func OnFrame() {}

  // The local double while it is shown; none otherwise.
  public func Double() -> ref<ScriptedPuppet> {
    return null;
  }

  // The emotes' fixed camera side: on with the pose's heading in degrees, or off.
  public func SetPoseView(on: Bool, yaw: Float) {}

  // The double body a pose plays on while the pose view is on; none otherwise.
  public func PoseDouble() -> ref<ScriptedPuppet> {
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

  // The test bench's seat pose.
  public func BenchSeat(on: Bool) {}

  // The inventory tick's safety check of the first-person camera.
  public func GuardCamera() {}
}
