// Components of built entities as scripts handle them: made with "new", named, filled, bound,
// added to an entity, switched and their mesh appearances loaded.

@addMethod(IComponent)
public final native func GetName() -> CName;

@addMethod(IComponent)
public final native func SetName(name: CName);

@addMethod(IComponent)
public final native func IsEnabled() -> Bool;

@addMethod(IComponent)
public final native func Toggle(on: Bool);

// The entity's components as a script array (the engine's own list is no script array).
@addMethod(Entity)
public final native func ListComponents() -> array<ref<IScriptable>>;

@addMethod(Entity)
public final native func AddComponent(component: ref<IComponent>);

// False without a morph-target manager, a target or a region.
@addMethod(Entity)
public final native func ApplyMorphTarget(target: CName, region: CName, weight: Float) -> Bool;

// A skeleton that meshes bind to.
public native class AnimatedComponent extends IComponent {
  native let parentTransform: ref<entITransformBinding>;
  public final native func GetRigHash() -> Uint64;
  public final native func GetGraphHash() -> Uint64;
  public final native func SetRig(hash: Uint64);
  public final native func SetGraph(hash: Uint64);
  // Hangs from the parent's bone or slot.
  public final native func BindTo(bind: CName, slot: CName);
}

public native class IVisualComponent extends IComponent {
  native let meshAppearance: CName;
  native let chunkMask: Uint64;
  native let skinning: ref<entSkinningBinding>;
  native let parentTransform: ref<entITransformBinding>;
  public final native func SetMeshAppearance(appearance: CName);
  public final native func SetChunkMask(mask: Uint64);
  // Skinned to the named skeleton.
  public final native func BindTo(bind: CName);
  public final native func LoadAppearance();
}

public native class SkinnedMeshComponent extends IVisualComponent {
  public final native func SetMesh(hash: Uint64);
  // The mesh resource's path hash; 0 without a mesh.
  public final native func GetMesh() -> Uint64;
}

public native class GarmentSkinnedMeshComponent extends SkinnedMeshComponent {}

public native class MorphTargetSkinnedMeshComponent extends IVisualComponent {
  public final native func GetMorphHash() -> Uint64;
}

public native class MorphTargetManagerComponent extends IComponent {}

// The appearance the entity was built with.
@addMethod(Entity)
public final native func GetCurrentAppearanceName() -> CName;
