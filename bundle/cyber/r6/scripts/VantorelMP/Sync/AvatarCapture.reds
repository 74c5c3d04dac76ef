module Vantorel.Network.Managers

// The local player's own body as a body text for the others' copies of it: the look that the
// plug-in captures natively, or the meshes, skeletons and customization choices read here.
public abstract class VantorelAvatarCapture {
  // Longer bodies would not fit the server's profile line.
  public static func Limit() -> Int32 {
    return 15000;
  }

  public static func Capture(net: ref<NetworkGameSystem>, player: ref<GameObject>) -> String {
    if Equals(net.AvatarMode(), "look") {
      let look = VantorelAvatarCapture.CaptureLook(net, player);
      if !Equals(look, "") {
        return look;
      }
    }
    let entries: array<String>;
    let binds: array<String>;
    let components = player.ListComponents();
    for component in components {
      let mesh = VantorelAvatarCapture.MeshEntry(component as IComponent);
      if !Equals(mesh, "") {
        ArrayPush(entries, mesh);
        ArrayPush(binds, VantorelAvatarCapture.BindOf(component as IVisualComponent));
      }
    }
    for component in components {
      let skeleton = VantorelAvatarCapture.SkeletonEntry(component as AnimatedComponent, binds);
      if !Equals(skeleton, "") {
        ArrayPush(entries, skeleton);
      }
    }
    let system = GameInstance.GetCharacterCustomizationSystem(net.GetGameInstance());
    if IsDefined(system) {
      let group = 0;
      while group < 3 {
        for option in system.GetOptions(group) {
          let choice = VantorelAvatarCapture.ChoiceEntry(option);
          if !Equals(choice, "") {
            ArrayPush(entries, choice);
          }
        }
        group += 1;
      }
    }
    return VantorelAvatarCapture.Join(entries);
  }

  // The finished customization as the plug-in's look text; "" without one.
  public static func CaptureLook(net: ref<NetworkGameSystem>, player: ref<GameObject>) -> String {
    let system = GameInstance.GetCharacterCustomizationSystem(net.GetGameInstance());
    let state = IsDefined(system) ? system.GetState() : null;
    if !IsDefined(state) {
      VantorelAvatarBody.Log(net, "look capture: no customization state");
      return "";
    }
    return net.CaptureLook(state, system.IsMale());
  }

  // Entries in order up to the limit; the body ends with the last one that fits.
  public static func Join(entries: array<String>) -> String {
    let body = "";
    for entry in entries {
      let joined = Equals(body, "") ? entry : body + "," + entry;
      if StrLen(joined) > VantorelAvatarCapture.Limit() {
        return body;
      }
      body = joined;
    }
    return body;
  }

  // An unset name reads "None" as text; here it is empty.
  public static func Text(name: CName) -> String {
    return Equals(name, n"None") ? "" : NameToString(name);
  }

  // Only names the body text can carry: 1 to 96 letters, digits and "_".
  public static func IsSafeName(name: String) -> Bool {
    let length = StrLen(name);
    if length < 1 || length > 96 {
      return false;
    }
    let allowed = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_";
    let i = 0;
    while i < length {
      if StrFindFirst(allowed, StrMid(name, i, 1)) < 0 {
        return false;
      }
      i += 1;
    }
    return true;
  }

  // First-person, shadow and weapon meshes and the copies' own are not the body.
  public static func IsBodyComponent(component: ref<IComponent>) -> Bool {
    let name = VantorelAvatarCapture.Text(component.GetName());
    let lower = StrLower(name);
    return component.IsEnabled() && VantorelAvatarCapture.IsSafeName(name) && !StrContains(lower, "fpp") && !StrContains(lower, "shadow")
      && !StrContains(lower, "weapon") && !StrBeginsWith(lower, "shoe_lights") && !StrBeginsWith(name, VantorelAvatarBody.Prefix());
  }

  private static func IsSafeOrEmpty(name: String) -> Bool {
    return Equals(name, "") || VantorelAvatarCapture.IsSafeName(name);
  }

  // The skin's bind, "root" by default.
  private static func BindOf(mesh: ref<IVisualComponent>) -> String {
    let bind = IsDefined(mesh.skinning) ? VantorelAvatarCapture.Text(mesh.skinning.bindName) : "";
    return Equals(bind, "") ? "root" : bind;
  }

  private static func MeshEntry(component: ref<IComponent>) -> String {
    let mesh = component as IVisualComponent;
    if !IsDefined(mesh) || !VantorelAvatarCapture.IsBodyComponent(component) {
      return "";
    }
    let kind = "";
    let hash: Uint64 = 0;
    let skinned = component as SkinnedMeshComponent;
    let morph = component as MorphTargetSkinnedMeshComponent;
    if IsDefined(skinned) {
      kind = IsDefined(component as GarmentSkinnedMeshComponent) ? "g" : "s";
      hash = skinned.GetMesh();
    } else if IsDefined(morph) {
      kind = "m";
      hash = morph.GetMorphHash();
    }
    let bind = VantorelAvatarCapture.BindOf(mesh);
    let app = VantorelAvatarCapture.Text(mesh.meshAppearance);
    if Equals(kind, "") || hash == 0 || !VantorelAvatarCapture.IsSafeOrEmpty(app) || !VantorelAvatarCapture.IsSafeName(bind) {
      return "";
    }
    return kind + ":" + VantorelAvatarCapture.Text(component.GetName()) + ":" + IntToString(hash) + ":" + VantorelAvatarBody.FieldOf(app) + ":" + bind + ":" + IntToString(mesh.chunkMask);
  }

  // A skeleton that a captured mesh binds to, hanging from its parent's bind and slot.
  private static func SkeletonEntry(skeleton: ref<AnimatedComponent>, binds: array<String>) -> String {
    if !IsDefined(skeleton) {
      return "";
    }
    let name = VantorelAvatarCapture.Text(skeleton.GetName());
    if Equals(name, "root") || !VantorelAvatarCapture.IsSafeName(name) || !ArrayContains(binds, name) {
      return "";
    }
    let parentBind = "root";
    let parentSlot = "";
    let hard = skeleton.parentTransform as entHardTransformBinding;
    if IsDefined(hard) {
      let hardBind = VantorelAvatarCapture.Text(hard.bindName);
      if !Equals(hardBind, "") {
        parentBind = hardBind;
      }
      parentSlot = VantorelAvatarCapture.Text(hard.slotName);
    }
    if !VantorelAvatarCapture.IsSafeName(parentBind) || !VantorelAvatarCapture.IsSafeOrEmpty(parentSlot) {
      return "";
    }
    return "a:" + name + ":" + IntToString(skeleton.GetRigHash()) + ":" + IntToString(skeleton.GetGraphHash()) + ":" + parentBind + ":" + VantorelAvatarBody.FieldOf(parentSlot);
  }

  // The chosen definition of an appearance option, the chosen morph of a morph option.
  private static func ChoiceEntry(option: ref<CharacterCustomizationOption>) -> String {
    let names = option.GetNames();
    let index = option.GetCurrentIndex();
    if index < 0 || index >= ArraySize(names) {
      return "";
    }
    let chosen = VantorelAvatarCapture.Text(names[index]);
    if !VantorelAvatarCapture.IsSafeName(chosen) {
      return "";
    }
    if option.IsMorph() {
      let region = VantorelAvatarCapture.Text(option.GetName());
      return VantorelAvatarCapture.IsSafeName(region) ? "f:" + region + ":" + chosen : "";
    }
    let resource = option.GetResourceHash();
    return resource != 0 ? "p:" + IntToString(resource) + ":" + chosen : "";
  }
}
