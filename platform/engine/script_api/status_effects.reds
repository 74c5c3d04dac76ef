// Status effects on entities, by their records (a restriction such as
// "GameplayRestriction.NoMovement").

public native class StatusEffectSystem extends IGameSystem {
  public final native func ApplyStatusEffect(objID: EntityID, effectID: TweakDBID);
  public final native func RemoveStatusEffect(objID: EntityID, effectID: TweakDBID);
  public final native func HasStatusEffect(objID: EntityID, effectID: TweakDBID) -> Bool;
  public final native func ObjectHasStatusEffectWithTag(objID: EntityID, tag: CName) -> Bool;
}

@addMethod(GameInstance)
public static native func GetStatusEffectSystem(self: GameInstance) -> ref<StatusEffectSystem>;
