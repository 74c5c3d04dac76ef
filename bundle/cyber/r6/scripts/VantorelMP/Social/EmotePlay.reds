module Vantorel.Social

// One running pose: on the player's own body (`netId` empty), on the third-person double
// ("double"), or on a remote player's copy (its network id). Times are simulation seconds.
public class VantorelEmotePlay {
  public let netId: String;
  public let id: String;
  // The spawned device; undefined until it spawned.
  public let device: EntityID;
  public let started: Bool;
  // When the play began, or began again; reset when its body entered the workspot.
  public let since: Float;
  public let target: wref<GameObject>;
  public let double: Bool;
  // A remote copy was held still for one tick before it enters the workspot.
  public let held: Bool;
  // The copy is respawned for the pose, so that it starts on a clean body.
  public let fresh: Bool;
  public let freshTicks: Int32;
  // The copy entity before its respawn: the pose never starts on it.
  public let stale: EntityID;
  // Where the own pose started.
  public let origin: Vector4;

  public static func Create(netId: String, id: String, now: Float) -> ref<VantorelEmotePlay> {
    let play = new VantorelEmotePlay();
    play.netId = netId;
    play.id = id;
    play.since = now;
    play.double = Equals(netId, "double");
    return play;
  }

  public func IsOwn() -> Bool {
    return StrLen(this.netId) == 0;
  }

  public func IsRemote() -> Bool {
    return !this.IsOwn() && !this.double;
  }

  public func HasDevice() -> Bool {
    return EntityID.IsDefined(this.device);
  }

  // The device is deleted and the play begins again (its copy may have been respawned).
  public func Restart(now: Float) {
    let none: EntityID;
    this.device = none;
    this.started = false;
    this.held = false;
    this.target = null;
    this.since = now;
  }
}
