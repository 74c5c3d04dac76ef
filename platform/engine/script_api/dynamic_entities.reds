// The dynamic entity system: entities spawned at run time from a record or a template, looked up
// by id or tag, and deleted again.

public native class DynamicEntitySpec extends IScriptable {
  native let recordID: TweakDBID;
  native let templatePath: ResRef;
  native let appearanceName: CName;
  native let position: Vector4;
  native let orientation: Quaternion;
  native let alwaysSpawned: Bool;
  native let persistState: Bool;
  native let persistSpawn: Bool;
  native let tags: array<CName>;
}

public native class DynamicEntitySystem extends IScriptable {
  public final native func GetEntity(entityID: EntityID) -> ref<Entity>;
  // The new entity's id; it is attached some frames later.
  public final native func CreateEntity(blueprint: ref<DynamicEntitySpec>) -> EntityID;
  public final native func DeleteEntity(entityID: EntityID) -> Bool;
  // Whether the system spawned the entity (remote copies and the modules' own).
  public final native func IsManaged(entityID: EntityID) -> Bool;
  public final native func GetTagged(tag: CName) -> array<ref<Entity>>;
  // Deletes every entity that carries the tag; false when none did.
  public final native func DeleteTagged(tag: CName) -> Bool;
}
