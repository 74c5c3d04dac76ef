module Vantorel.Network.Managers

// The plug-in's report of the local player's actions; the player's hooks call it.
public native class PlayerActionTracker extends IScriptable {
  public native func RecordPlayerAction(actionName: CName, actionType: gameinputActionType, value: Float);
  public native func OnShoot(event: ref<gameprojectileShootEvent>);
  public native func OnHit(gameObject: ref<GameObject>, event: ref<gameHitEvent>);
  public native func OnMounting(evt: ref<MountingEvent>);
  public native func OnUnmounting(evt: ref<UnmountingEvent>);
  public native func OnItemEquipped(slot: TweakDBID, item: ItemID, isWeapon: Bool);
  public native func OnItemUnequipped(slot: TweakDBID, item: ItemID, isWeapon: Bool);
  public native func OnLocalShoot(item: TweakDBID, startPoint: Vector4, direction: Vector4);
  public native func OnRemotePuppetDamaged(entityId: EntityID, damage: Float, hitPos: Vector4, bodyPart: Int32, melee: Bool);
}
