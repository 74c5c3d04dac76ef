// Animation inputs of an entity's graph: features applied under a name, events, float inputs
// and wrapper weights, through the entity's animation controller.

public native class AnimFeature extends IScriptable {}

public native class animAnimFeature_NPCExploration extends AnimFeature {}

public native class AnimFeature_NPCState extends AnimFeature {
  native let state: Int32;
  native let upperBodyState: Int32;
  native let highLevelState: Int32;
}

enum animHitReactionType {
  None = 0,
  Twitch = 1,
  Impact = 2,
  Stagger = 3,
  Pain = 4,
  Knockdown = 5,
}

public native class AnimFeature_HitReactionsData extends AnimFeature {
  native let hitType: Int32;
  native let hitIntensity: Int32;
  native let hitBodyPart: Int32;
  native let animVariation: Int32;
}

public native class AnimationControllerComponent extends IComponent {
  public final native func ApplyFeature(inputName: CName, value: ref<AnimFeature>);
  public final native func PushEvent(eventName: CName);
  public final native func SetInputFloat(inputName: CName, value: Float);
  public final native func SetAnimWrapperWeight(wrapperName: CName, weight: Float);
  // The weight in the owner's graph and in those of the items in its slots.
  public static native func SetAnimWrapperWeightOnOwnerAndItems(owner: ref<GameObject>, wrapperName: CName, weight: Float);
}
