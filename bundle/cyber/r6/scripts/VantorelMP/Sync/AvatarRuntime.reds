module Vantorel.Network.Managers

// Modes "npc", "photomode" and "vbody": the owner's meshes injected into a crowd, photo-mode or
// V body at run time. Added components carry the prefix; the template's own meshes are hidden,
// also those that attach late.
public class VantorelAvatarRuntime extends ScriptableSystem {
  private let copies: array<ref<VantorelRuntimeCopy>>;

  public static func Get(game: GameInstance) -> ref<VantorelAvatarRuntime> {
    return GameInstance.GetScriptableSystemsContainer(game).Get(n"Vantorel.Network.Managers.VantorelAvatarRuntime") as VantorelAvatarRuntime;
  }

  // Per tick for a loaded copy whose parts are known.
  public func TickRuntime(net: ref<NetworkGameSystem>, owner: String, body: String, copy: ref<ScriptedPuppet>, seated: Bool) {
    let state = this.CopyOf(owner);
    let bodies = VantorelAvatarParts.Get(net.GetGameInstance());
    if !IsDefined(bodies) {
      return;
    }
    let parts = bodies.PartsFor(owner, body);
    if ArraySize(parts) == 0 || !bodies.ResolveMorphs(parts) {
      return;
    }
    if !Equals(state.resolvedFor, body) {
      state.resolvedFor = body;
      VantorelAvatarBody.Log(net, "morph heads resolved for " + owner);
    }
    let id = copy.GetEntityID();
    if Equals(state.injected, id) {
      if !Equals(state.body, body) && !seated && !Equals(state.replaced, id) {
        state.replaced = id;
        VantorelAvatarBody.Log(net, "respawn " + owner + " for its new body");
        net.RespawnRemote(owner);
        return;
      }
      if state.hideTicks > 0 {
        state.hideTicks -= 1;
        VantorelAvatarRuntime.HideAttached(copy);
      }
      return;
    }
    state.injected = id;
    state.body = body;
    state.hideTicks = 40;
    VantorelAvatarRuntime.ApplyRuntime(copy, parts, 1);
    VantorelAvatarRuntime.ApplyMorphs(net, copy, parts);
  }

  // Variant bits: 1 morph heads as plain skinned meshes, 2 the template's garments take the
  // owner's, 4 no "shadow" parts, 8 no new garment components, 16 everything on the "shadow"
  // skeleton.
  public static func ApplyRuntime(entity: ref<Entity>, parts: array<ref<VantorelAvatarPart>>, variant: Int32) {
    let prefix = VantorelAvatarBody.Prefix();
    VantorelAvatarRuntime.HideAttached(entity);
    let root = VantorelAvatarRuntime.RootName(entity);
    if !VantorelAvatarRuntime.HasMorphManager(entity) {
      let manager = new MorphTargetManagerComponent();
      manager.SetName(StringToName(prefix + "morph_manager"));
      entity.AddComponent(manager);
    }
    for part in parts {
      if Equals(part.kind, "a") {
        let skeleton = new AnimatedComponent();
        skeleton.SetName(StringToName(prefix + part.name));
        skeleton.SetRig(part.hash);
        skeleton.SetGraph(part.hash2);
        skeleton.BindTo(VantorelAvatarRuntime.MapBind(parts, part.bind, root), StringToName(part.slot));
        entity.AddComponent(skeleton);
      }
    }
    let garments: array<ref<IVisualComponent>>;
    if (variant & 2) != 0 {
      garments = VantorelAvatarRuntime.TemplateGarments(entity);
    }
    let garmentsTaken = 0;
    for part in parts {
      if VantorelAvatarParts.IsMesh(part) && ((variant & 4) == 0 || !StrContains(part.name, "shadow")) {
        let bind = (variant & 16) != 0 ? StringToName(prefix + "shadow") : VantorelAvatarRuntime.MapBind(parts, part.bind, root);
        let own: ref<IVisualComponent>;
        if Equals(part.kind, "g") && garmentsTaken < ArraySize(garments) {
          own = garments[garmentsTaken];
          garmentsTaken += 1;
        }
        let mesh = VantorelAvatarRuntime.MeshFor(entity, part, variant, own);
        if IsDefined(mesh) {
          mesh.SetName(StringToName(prefix + part.name));
          mesh.SetMeshAppearance(StringToName(part.app));
          mesh.SetChunkMask(part.chunks);
          mesh.BindTo(bind);
          mesh.Toggle(true);
          mesh.LoadAppearance();
        }
      }
    }
  }

  // The component that shows the part: the template's garment `own` when given, else a new one
  // added to the entity; none when the variant skips it.
  private static func MeshFor(entity: ref<Entity>, part: ref<VantorelAvatarPart>, variant: Int32, own: ref<IVisualComponent>) -> ref<IVisualComponent> {
    if Equals(part.kind, "m") {
      if (variant & 1) == 0 || part.baseMesh <= Cast<Uint64>(1) {
        return null;
      }
      let head = new SkinnedMeshComponent();
      head.SetMesh(part.baseMesh);
      entity.AddComponent(head);
      return head;
    }
    if Equals(part.kind, "g") {
      if IsDefined(own) {
        (own as SkinnedMeshComponent).SetMesh(part.hash);
        return own;
      }
      if (variant & 8) != 0 {
        return null;
      }
      let garment = new GarmentSkinnedMeshComponent();
      garment.SetMesh(part.hash);
      entity.AddComponent(garment);
      return garment;
    }
    let skin = new SkinnedMeshComponent();
    skin.SetMesh(part.hash);
    entity.AddComponent(skin);
    return skin;
  }

  // Toggles off every shown mesh that is not the copy's own.
  public static func HideAttached(entity: ref<Entity>) {
    let prefix = VantorelAvatarBody.Prefix();
    for component in entity.ListComponents() {
      let mesh = component as IVisualComponent;
      if IsDefined(mesh) && mesh.IsEnabled() && !StrBeginsWith(NameToString(mesh.GetName()), prefix) {
        mesh.Toggle(false);
      }
    }
  }

  // Each face morph on the entity; a failure is logged with what the swapped order and the
  // player would answer, to tell a wrong pair from a body without the morph.
  public static func ApplyMorphs(net: ref<NetworkGameSystem>, entity: ref<Entity>, parts: array<ref<VantorelAvatarPart>>) {
    for part in parts {
      if Equals(part.kind, "f") {
        let region = StringToName(part.name);
        let target = StringToName(part.app);
        if !entity.ApplyMorphTarget(target, region, 1.0) {
          let swapped = entity.ApplyMorphTarget(region, target, 1.0);
          let player = GetPlayer(net.GetGameInstance());
          let onPlayer = IsDefined(player) && player.ApplyMorphTarget(target, region, 1.0);
          VantorelAvatarBody.Log(net, "face morph " + part.app + " in " + part.name + " failed, swapped " + VantorelAvatarRuntime.YesNo(swapped) + ", player " + VantorelAvatarRuntime.YesNo(onPlayer));
        }
      }
    }
  }

  // The source's clothes, slot by slot, on a local copy.
  public static func DressLike(game: GameInstance, source: ref<GameObject>, copy: ref<ScriptedPuppet>) {
    let transactions = GameInstance.GetTransactionSystem(game);
    for slot in VantorelAvatarRuntime.ClothingSlots() {
      let worn = transactions.GetItemInSlot(source, slot);
      if IsDefined(worn) {
        transactions.InitializeSlot(copy, slot);
        VantorelPutInSlot(transactions, copy, slot, ItemID.GetTDBID(worn.GetItemID()));
      }
    }
  }

  public static func ClothingSlots() -> array<TweakDBID> {
    let slots: array<TweakDBID>;
    ArrayPush(slots, t"AttachmentSlots.Head");
    ArrayPush(slots, t"AttachmentSlots.Eyes");
    ArrayPush(slots, t"AttachmentSlots.Chest");
    ArrayPush(slots, t"AttachmentSlots.Torso");
    ArrayPush(slots, t"AttachmentSlots.Legs");
    ArrayPush(slots, t"AttachmentSlots.Feet");
    ArrayPush(slots, t"AttachmentSlots.Outfit");
    return slots;
  }

  // A bind naming one of the owner's skeletons is that skeleton; anything else the root.
  public static func MapBind(parts: array<ref<VantorelAvatarPart>>, bind: String, root: CName) -> CName {
    for part in parts {
      if Equals(part.kind, "a") && Equals(part.name, bind) && !Equals(bind, "") {
        return StringToName(VantorelAvatarBody.Prefix() + bind);
      }
    }
    return root;
  }

  // The animated component "root", else the first animated one.
  public static func RootName(entity: ref<Entity>) -> CName {
    let first: CName;
    for component in entity.ListComponents() {
      let skeleton = component as AnimatedComponent;
      if IsDefined(skeleton) {
        if Equals(skeleton.GetName(), n"root") {
          return n"root";
        }
        if Equals(first, n"None") {
          first = skeleton.GetName();
        }
      }
    }
    return first;
  }

  private static func HasMorphManager(entity: ref<Entity>) -> Bool {
    for component in entity.ListComponents() {
      if IsDefined(component as MorphTargetManagerComponent) {
        return true;
      }
    }
    return false;
  }

  private static func TemplateGarments(entity: ref<Entity>) -> array<ref<IVisualComponent>> {
    let garments: array<ref<IVisualComponent>>;
    for component in entity.ListComponents() {
      let garment = component as GarmentSkinnedMeshComponent;
      if IsDefined(garment) && !StrBeginsWith(NameToString(garment.GetName()), VantorelAvatarBody.Prefix()) {
        ArrayPush(garments, garment);
      }
    }
    return garments;
  }

  private static func YesNo(value: Bool) -> String {
    return value ? "yes" : "no";
  }

  private func CopyOf(owner: String) -> ref<VantorelRuntimeCopy> {
    for copy in this.copies {
      if Equals(copy.owner, owner) {
        return copy;
      }
    }
    let copy = new VantorelRuntimeCopy();
    copy.owner = owner;
    ArrayPush(this.copies, copy);
    return copy;
  }
}

// One owner's injected copy: which entity got which body, and the ticks left to hide late meshes.
public class VantorelRuntimeCopy {
  public let owner: String;
  public let body: String;
  public let resolvedFor: String;
  public let injected: EntityID;
  public let replaced: EntityID;
  public let hideTicks: Int32;
}
