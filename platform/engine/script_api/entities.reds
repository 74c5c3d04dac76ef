// Entities as the engine registers them: Entity, GameObject and the puppets, with the ids
// that name entities and items, the AI's commands and the animation features.

public native struct EntityID {
  public static native func IsDefined(id: EntityID) -> Bool;
  public static native func GetHash(id: EntityID) -> Uint64;
}

public native struct ItemID {}

public native class Entity extends IScriptable {
  public final native func GetEntityID() -> EntityID;
  public final native func GetWorldPosition() -> Vector4;
  public final native func GetWorldOrientation() -> Quaternion;
  public final native func GetLinearVelocity() -> Vector4;
}

public native class GameObject extends Entity {}

public native class gamePuppet extends GameObject {}

public native class ScriptedPuppet extends gamePuppet {}

public importonly native class PlayerPuppet extends ScriptedPuppet {
  protected cb func OnGameAttached() -> Bool;
  protected cb func OnDetach() -> Bool;
  protected cb func OnHit(evt: ref<gameHitEvent>) -> Bool;
}

public native class NPCPuppet extends ScriptedPuppet {}

public native class AICommand extends IScriptable {}

public native class AnimFeature extends IScriptable {}

public native class animAnimFeature_NPCExploration extends AnimFeature {}
