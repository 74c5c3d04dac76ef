// How an entity is built, as the scripts read it: its components by kind with their meshes,
// appearances and bindings, the character customization system's state and options, and the
// event that hides or shows an entity.

public native class entITransformBinding extends IScriptable {
  native let bindName: CName;
}

// Bound to a slot of the parent's skeleton.
public native class entHardTransformBinding extends entITransformBinding {
  native let slotName: CName;
}

public native class entSkinningBinding extends entITransformBinding {}

public native class entIVisualComponent extends IComponent {
  native let meshAppearance: CName;
  native let chunkMask: Uint64;
  native let skinning: ref<entSkinningBinding>;
  native let parentTransform: ref<entITransformBinding>;
}

public native class entSkinnedMeshComponent extends entIVisualComponent {
  // The mesh resource's path hash; 0 without a mesh.
  public final native func GetMeshHash() -> Uint64;
}

public native class entGarmentSkinnedMeshComponent extends entSkinnedMeshComponent {}

public native class entMorphTargetSkinnedMeshComponent extends entIVisualComponent {
  public final native func GetMorphHash() -> Uint64;
}

// A skeleton that meshes bind to.
public native class entAnimatedComponent extends IComponent {
  native let parentTransform: ref<entITransformBinding>;
  public final native func GetRigHash() -> Uint64;
  public final native func GetGraphHash() -> Uint64;
}

// An appearance option names the definitions of its customization resource, a morph option its
// morphs; the current index is -1 when none is chosen.
public native class CharacterCustomizationOption extends IScriptable {
  public final native func GetName() -> CName;
  public final native func IsMorph() -> Bool;
  public final native func GetResourceHash() -> Uint64;
  public final native func GetCurrentIndex() -> Int32;
  public final native func GetNames() -> array<CName>;
}

public native class CharacterCustomizationSystem extends IGameSystem {
  // The player's finished customization; null before the player was customized.
  public final native func GetState() -> ref<IScriptable>;
  public final native func IsMale() -> Bool;
  // Group 0 head, 1 body, 2 arms.
  public final native func GetOptions(group: Int32) -> array<ref<CharacterCustomizationOption>>;
}

// Queued on an entity: hides it or shows it again.
public native class EntityVisibilityEvent extends Event {
  native let visible: Bool;
}
