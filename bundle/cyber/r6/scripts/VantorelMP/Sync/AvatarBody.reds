module Vantorel.Network.Managers

// One entry of a body text: a mesh ("s", "g", "m": name, hash, app, bind, chunks), a skeleton
// ("a": name, hash rig, hash2 graph, bind and slot of its parent), a customization choice ("p":
// hash of the resource, name of the definition) or a face morph ("f": name region, app target).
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

  // The entries of a body text that read whole; a look text ("L:1:...") has none.
  public static func Parse(body: String) -> array<ref<VantorelAvatarPart>> {
    let parts: array<ref<VantorelAvatarPart>>;
    if Equals(body, "") {
      return parts;
    }
    for entry in StrSplit(body, ",") {
      let part = VantorelAvatarBody.ParseEntry(StrSplit(entry, ":"));
      if IsDefined(part) {
        ArrayPush(parts, part);
      }
    }
    return parts;
  }

  private static func ParseEntry(fields: array<String>) -> ref<VantorelAvatarPart> {
    let count = ArraySize(fields);
    let part = new VantorelAvatarPart();
    part.kind = fields[0];
    if Equals(part.kind, "s") || Equals(part.kind, "g") || Equals(part.kind, "m") {
      if count < 6 {
        return null;
      }
      part.name = VantorelAvatarBody.NameOf(fields[1]);
      part.hash = StringToUint64(fields[2]);
      part.app = VantorelAvatarBody.NameOf(fields[3]);
      part.bind = VantorelAvatarBody.NameOf(fields[4]);
      part.chunks = StringToUint64(fields[5]);
      return part.hash == 0 ? null : part;
    }
    if Equals(part.kind, "p") {
      if count < 3 {
        return null;
      }
      part.hash = StringToUint64(fields[1]);
      part.name = VantorelAvatarBody.NameOf(fields[2]);
      return part.hash == 0 ? null : part;
    }
    if Equals(part.kind, "a") {
      if count < 6 {
        return null;
      }
      part.name = VantorelAvatarBody.NameOf(fields[1]);
      part.hash = StringToUint64(fields[2]);
      part.hash2 = StringToUint64(fields[3]);
      part.bind = VantorelAvatarBody.NameOf(fields[4]);
      part.slot = VantorelAvatarBody.NameOf(fields[5]);
      return part;
    }
    if Equals(part.kind, "f") && count >= 3 {
      part.name = VantorelAvatarBody.NameOf(fields[1]);
      part.app = VantorelAvatarBody.NameOf(fields[2]);
      return part;
    }
    return null;
  }

  // A body text writes an empty name as "_".
  public static func NameOf(field: String) -> String {
    return Equals(field, "_") ? "" : field;
  }

  public static func FieldOf(name: String) -> String {
    return Equals(name, "") ? "_" : name;
  }
}
