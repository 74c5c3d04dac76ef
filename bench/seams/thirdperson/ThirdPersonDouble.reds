module Vantorel.Camera

// The local double as a missing feature answers: no double is made.
public class VantorelTppDouble {
  // A double for the player, spawned at once; none when none can be made.
  public static func Spawn(player: ref<PlayerPuppet>, poseView: Bool) -> ref<VantorelTppDouble> {
    return null;
  }

  // Fills a spawn description with the double's look, layer or ITP record and template.
  public static func Template(blueprint: ref<DynamicEntitySpec>, female: Bool) {}

  // One frame: dressing, the drive after the player, showing it. `dt` is real seconds.
  public func Tick(player: ref<PlayerPuppet>, dt: Float) {}

  public func Entity() -> ref<ScriptedPuppet> {
    return null;
  }

  public func IsShown() -> Bool {
    return false;
  }

  // The look was refused too often: third person goes off with "no double".
  public func GaveUp() -> Bool {
    return false;
  }

  public func IsLookMode() -> Bool {
    return false;
  }

  // The pose view the double was made for; a change makes a fresh double.
  public func PoseView() -> Bool {
    return false;
  }

  // While held the double waits where it stands (getting in and out of a car).
  public func Hold(on: Bool) {}

  // Releases the plug-in's drive, deletes the body and shows the own meshes again.
  public func Remove() {}
}

// The hidden-for-the-double meshes of the player's own body and weapon.
public abstract class VantorelOwnMeshes {
  public static func AnyHidden(player: ref<PlayerPuppet>) -> Bool {
    return false;
  }

  public static func ShowAll(player: ref<PlayerPuppet>) {}
}

// Once per session a hidden double takes the look in the background, so that the first F5
// finds everything loaded.
public class VantorelTppWarmUp {
  public func Tick(player: ref<PlayerPuppet>, dt: Float) {}

  public func Done() -> Bool {
    return true;
  }
}
