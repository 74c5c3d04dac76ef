// Resources loaded by path or path hash; a load finishes some frames later.

public native class CResource extends IScriptable {}

public native class MorphTargetMesh extends CResource {
  // 0 when the resource names no base mesh.
  public final native func GetBaseMesh() -> Uint64;
  public final native func GetBaseMeshAppearance() -> CName;
}

public native class AppearanceResource extends CResource {
  public final native func HasAppearance(name: CName) -> Bool;
  public final native func GetPartsValues(name: CName) -> array<String>;
  public final native func GetPartsOverrides(name: CName) -> array<String>;
}

public native class ResourceToken extends IScriptable {
  public final native func IsFinished() -> Bool;
  public final native func IsFailed() -> Bool;
  // None until the load finished, and for a failed one.
  public final native func GetResource() -> ref<CResource>;
}

public native class ResourceDepot extends IScriptable {
  public static native func LoadResource(path: String) -> ref<ResourceToken>;
  public static native func LoadResourceHash(hash: Uint64) -> ref<ResourceToken>;
}
