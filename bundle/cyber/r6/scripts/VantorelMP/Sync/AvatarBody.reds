module Vantorel.Network.Managers

// One entry of a body text: a mesh ("s", "g", "m"), a skeleton ("a"), a customization choice
// ("p") or a face morph ("f").
public class VantorelAvatarPart {
  public let kind: String;
  public let name: String;
  public let hash: Uint64;
  public let hash2: Uint64;
  public let app: String;
  public let bind: String;
  public let slot: String;
  public let chunks: Uint64;
  // Morph heads: the base mesh's hash once known (0 unknown, 1 unusable) and the pending load.
  public let baseMesh: Uint64;
  public let loading: Int32;
  // Customization choices: whether the definition was read, and its parts and part overrides.
  public let resolved: Bool;
  public let partsList: array<String>;
  public let overrides: array<String>;
}

// Remote players' bodies as their owners captured them, and how copies are built with them.
public abstract class VantorelAvatarBody {
  // Components the copies get for their owners' bodies; never hidden as the template's own.
  public static func Prefix() -> String {
    return "vav_";
  }

  public static func Log(net: ref<NetworkGameSystem>, text: String) {
    net.Log("[avatar] " + text);
  }
}
