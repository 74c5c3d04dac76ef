module Vantorel.Network.Managers

// Parts mode: copies built by the plug-in's assembler into an appearance slot of the avatar
// template from their owners' parts. Everything waits on loads: the slots' resource, the morph
// heads' base meshes and the customization definitions, each asked for once and read when done.
public class VantorelAvatarParts extends ScriptableSystem {
  private let owners: array<String>;
  private let slotsToken: ref<ResourceToken>;
  private let slotsLoaded: Bool;
  private let assemblerOn: Bool;
  private let loads: array<ref<ResourceToken>>;
  private let copies: array<ref<VantorelPartsCopy>>;

  public static func Get(game: GameInstance) -> ref<VantorelAvatarParts> {
    return GameInstance.GetScriptableSystemsContainer(game).Get(n"Vantorel.Network.Managers.VantorelAvatarParts") as VantorelAvatarParts;
  }

  public static func SlotCount() -> Int32 {
    return 32;
  }

  // Local copies' owners; their slots are never given to anyone else.
  public static func IsReserved(owner: String) -> Bool {
    return Equals(owner, "bench") || Equals(owner, "preview") || Equals(owner, "self");
  }

  // The spawn spec of the owner's copy; none until the slots' resource and the body's parts are
  // known, or when no slot is free.
  public func AvatarSpec(net: ref<NetworkGameSystem>, owner: String, gender: String, body: String) -> ref<DynamicEntitySpec> {
    let parts = this.PartsFor(owner, body);
    if !this.SlotsLoaded() {
      return null;
    }
    let resolved = this.ResolveMorphs(parts);
    if !this.ResolveAppParts(net, parts) || !resolved {
      return null;
    }
    let plan = VantorelAvatarParts.PlanString(parts);
    if Equals(plan, "") {
      return null;
    }
    let slot = this.TakeSlot(net, owner);
    if slot < 0 {
      VantorelAvatarBody.Log(net, "no free avatar slot for " + owner);
      return null;
    }
    this.EnsureAssembler(net.GetGameInstance());
    let appearance = "slot_" + IntToString(slot);
    VantorelAvatarAssembler.SetPlan(StringToName(appearance), plan);
    this.CopyOf(owner, body).builtWith = body;
    let female = Equals(gender, "f");
    let spec = new DynamicEntitySpec();
    spec.recordID = female ? t"Character.VantorelAvatarFemale" : t"Character.VantorelAvatarMale";
    spec.templatePath = female ? r"vantorelrp\\avatar\\avatar_wa.ent" : r"vantorelrp\\avatar\\avatar_ma.ent";
    spec.appearanceName = StringToName(appearance);
    let count = ArraySize(StrSplit(plan, ","));
    VantorelAvatarBody.Log(net, "avatar " + owner + " slot " + IntToString(slot) + ", " + IntToString(count) + " parts, gender " + (female ? "Female" : "Male"));
    return spec;
  }

  // Per tick for a loaded copy: once its parts are known a copy that is not the avatar of its
  // current body is replaced (not while seated, at most 4 times per body); a built one gets its
  // face morphs once.
  public func TickPartsAvatar(net: ref<NetworkGameSystem>, owner: String, body: String, copy: ref<ScriptedPuppet>, seated: Bool) {
    let state = this.CopyOf(owner, body);
    let parts = state.parts;
    let resolved = this.ResolveMorphs(parts);
    if !this.ResolveAppParts(net, parts) || !resolved || !this.SlotsLoaded() {
      return;
    }
    if !state.resolved {
      state.resolved = true;
      VantorelAvatarBody.Log(net, "parts resolved for " + owner);
    }
    let id = copy.GetEntityID();
    let built = Equals(state.builtWith, body) && StrBeginsWith(NameToString(copy.GetCurrentAppearanceName()), "slot_");
    if !built {
      if seated || state.respawns >= 4 || Equals(state.replaced, id) {
        return;
      }
      state.respawns += 1;
      state.replaced = id;
      VantorelAvatarBody.Log(net, "respawn " + owner + " from its appearance parts");
      net.RespawnRemote(owner);
      return;
    }
    if !Equals(state.morphed, id) {
      state.morphed = id;
      VantorelAvatarRuntime.ApplyMorphs(net, copy, parts);
    }
  }

  // The owner's parts of the body, read once per body so that what their loads found stays.
  public func PartsFor(owner: String, body: String) -> array<ref<VantorelAvatarPart>> {
    return this.CopyOf(owner, body).parts;
  }

  // Fresh entries per body: their loads and resolved state are this copy's own.
  public func Parsed(body: String) -> array<ref<VantorelAvatarPart>> {
    return VantorelAvatarBody.Parse(body);
  }

  // "s", "g", "m" with their six fields (a morph head adds its base mesh), then the skeletons.
  public static func PlanString(parts: array<ref<VantorelAvatarPart>>) -> String {
    let entries: array<String>;
    for part in parts {
      if VantorelAvatarParts.IsMesh(part) {
        let entry = part.kind + ":" + part.name + ":" + IntToString(part.hash) + ":" + part.app + ":" + part.bind + ":" + IntToString(part.chunks);
        if Equals(part.kind, "m") {
          entry += ":" + IntToString(part.baseMesh);
        }
        ArrayPush(entries, entry);
      }
    }
    for part in parts {
      if Equals(part.kind, "a") {
        ArrayPush(entries, "a:" + part.name + ":" + IntToString(part.hash) + ":" + IntToString(part.hash2) + ":" + part.bind + ":" + part.slot);
      }
    }
    return VantorelAvatarParts.Joined(entries);
  }

  public static func IsMesh(part: ref<VantorelAvatarPart>) -> Bool {
    return Equals(part.kind, "s") || Equals(part.kind, "g") || Equals(part.kind, "m");
  }

  // The plug-in's assembler adds the planned components while the engine builds a copy.
  public func EnsureAssembler(game: GameInstance) {
    if this.assemblerOn {
      return;
    }
    let assembler = VantorelAvatarAssembler.Instance();
    let callbacks = GameInstance.GetCallbackSystem(game);
    if !IsDefined(assembler) || !IsDefined(callbacks) {
      return;
    }
    callbacks.RegisterCallback(n"Entity/Extract", assembler, n"OnAssemble");
    callbacks.RegisterCallback(n"Entity/Assemble", assembler, n"OnAssemble");
    this.assemblerOn = true;
  }

  // True once every morph head's base mesh is known (or known to be unusable).
  public func ResolveMorphs(parts: array<ref<VantorelAvatarPart>>) -> Bool {
    let known = true;
    for part in parts {
      if Equals(part.kind, "m") && part.baseMesh == Cast<Uint64>(0) {
        let token = this.Load(part);
        if !token.IsFinished() {
          known = false;
        } else {
          part.loading = 0;
          this.TakeBaseMesh(part, token.GetResource() as MorphTargetMesh);
        }
      }
    }
    return known;
  }

  // True once every customization choice's definition was read.
  public func ResolveAppParts(net: ref<NetworkGameSystem>, parts: array<ref<VantorelAvatarPart>>) -> Bool {
    let known = true;
    for part in parts {
      if Equals(part.kind, "p") && !part.resolved {
        let token = this.Load(part);
        if !token.IsFinished() {
          known = false;
        } else {
          part.loading = 0;
          this.TakeDefinition(net, part, token.GetResource() as AppearanceResource);
        }
      }
    }
    return known;
  }

  // The slot the owner has, else the first free one or one whose owner's copy is gone.
  public func TakeSlot(net: ref<NetworkGameSystem>, owner: String) -> Int32 {
    if ArraySize(this.owners) == 0 {
      ArrayResize(this.owners, VantorelAvatarParts.SlotCount());
    }
    let index = ArraySize(this.owners) - 1;
    let free = -1;
    while index >= 0 {
      let held = this.owners[index];
      if Equals(held, owner) {
        return index;
      }
      if Equals(held, "") || (!VantorelAvatarParts.IsReserved(held) && !VantorelIdSet(net.ResolveRemoteEntity(held))) {
        free = index;
      }
      index -= 1;
    }
    if free >= 0 {
      this.owners[free] = owner;
    }
    return free;
  }

  // A local copy is gone: its owner's slot is free for the next one.
  public func Release(owner: String) {
    let index = 0;
    while index < ArraySize(this.owners) {
      if Equals(this.owners[index], owner) {
        this.owners[index] = "";
      }
      index += 1;
    }
  }

  // The slots' resource, loaded once.
  public func SlotsLoaded() -> Bool {
    if this.slotsLoaded {
      return true;
    }
    if !IsDefined(this.slotsToken) || this.slotsToken.IsFailed() {
      this.slotsToken = ResourceDepot.LoadResource("vantorelrp\\avatar\\avatar.app");
    }
    this.slotsLoaded = this.slotsToken.IsFinished() && !this.slotsToken.IsFailed();
    return this.slotsLoaded;
  }

  private func Load(part: ref<VantorelAvatarPart>) -> ref<ResourceToken> {
    if part.loading <= 0 || part.loading > ArraySize(this.loads) {
      ArrayPush(this.loads, ResourceDepot.LoadResourceHash(part.hash));
      part.loading = ArraySize(this.loads);
    }
    return this.loads[part.loading - 1];
  }

  private func TakeBaseMesh(part: ref<VantorelAvatarPart>, mesh: ref<MorphTargetMesh>) {
    let base = IsDefined(mesh) ? mesh.GetBaseMesh() : Cast<Uint64>(0);
    if base == Cast<Uint64>(0) {
      part.baseMesh = Cast<Uint64>(1);
      return;
    }
    part.baseMesh = base;
    if Equals(part.app, "") || Equals(part.app, "default") {
      part.app = NameToString(mesh.GetBaseMeshAppearance());
    }
  }

  private func TakeDefinition(net: ref<NetworkGameSystem>, part: ref<VantorelAvatarPart>, resource: ref<AppearanceResource>) {
    part.resolved = true;
    if IsDefined(resource) {
      let definition = StringToName(part.name);
      part.partsList = resource.GetPartsValues(definition);
      part.overrides = resource.GetPartsOverrides(definition);
    }
    if ArraySize(part.partsList) == 0 && ArraySize(part.overrides) == 0 {
      VantorelAvatarBody.Log(net, "no parts for " + IntToString(part.hash) + ":" + part.name);
    }
  }

  private func CopyOf(owner: String, body: String) -> ref<VantorelPartsCopy> {
    for copy in this.copies {
      if Equals(copy.owner, owner) {
        if !Equals(copy.body, body) {
          copy.Restart(body, this.Parsed(body));
        }
        return copy;
      }
    }
    let copy = new VantorelPartsCopy();
    copy.owner = owner;
    copy.Restart(body, this.Parsed(body));
    ArrayPush(this.copies, copy);
    return copy;
  }

  public static func Joined(entries: array<String>) -> String {
    let text = "";
    for entry in entries {
      text += Equals(text, "") ? entry : "," + entry;
    }
    return text;
  }
}

// One owner's progress in parts mode; a new body starts it over.
public class VantorelPartsCopy {
  public let owner: String;
  public let body: String;
  public let parts: array<ref<VantorelAvatarPart>>;
  public let builtWith: String;
  public let resolved: Bool;
  public let respawns: Int32;
  public let replaced: EntityID;
  public let morphed: EntityID;

  public func Restart(body: String, parts: array<ref<VantorelAvatarPart>>) {
    let none: EntityID;
    this.body = body;
    this.parts = parts;
    this.resolved = false;
    this.respawns = 0;
    this.replaced = none;
    this.morphed = none;
  }
}
