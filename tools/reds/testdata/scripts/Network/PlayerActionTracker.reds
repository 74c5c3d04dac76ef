module Vantorel.Network.Managers

public native class PlayerActionTracker extends IScriptable {
  public native func RecordPlayerAction(actionName: CName, actionType: gameinputActionType, value: Float);
  public native func OnHit(gameObject: ref<GameObject>, event: ref<gameHitEvent>);
  public native func OnItemEquipped(slot: TweakDBID, item: ItemID, isWeapon: Bool);
}

public native class VantorelAvatarAssembler extends IScriptable {
  public static native func Instance() -> ref<VantorelAvatarAssembler>;
  public static native func SetPlan(appearance: CName, body: String);
  public native func OnAssemble(event: ref<IScriptable>);
}
