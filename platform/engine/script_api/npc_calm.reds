// What keeps an NPC calm and on its feet as the scripts steer it: its attitude towards other
// objects, its senses, its high-level state, the threats its target tracker follows, the reaction
// its reaction manager wants, its reaction preset, and its ragdoll. The stand-in keeps each on
// the NPC itself: a fresh NPC is friendly, sensing, relaxed, without threats, with its ragdoll
// on and standing. Ragdoll and preset events take effect as the engine raises them, next frame.

enum EAIAttitude {
  AIA_Friendly = 0,
  AIA_Neutral = 1,
  AIA_Hostile = 2,
}

enum gamedataNPCHighLevelState {
  Relaxed = 0,
  Alerted = 1,
  Combat = 2,
  Stealth = 3,
  Fear = 4,
  Dead = 5,
}

// Attitudes towards other objects' agents, by their owners; friendly towards any other.
public class AttitudeAgent extends IScriptable {
  public let owner: EntityID;
  private let others: array<EntityID>;
  private let attitudes: array<EAIAttitude>;

  public final func GetAttitudeTowards(other: ref<AttitudeAgent>) -> EAIAttitude {
    let index = this.IndexOf(other);
    return index < 0 ? EAIAttitude.AIA_Friendly : this.attitudes[index];
  }

  public final func SetAttitudeTowards(other: ref<AttitudeAgent>, attitude: EAIAttitude) {
    if !IsDefined(other) {
      return;
    }
    let index = this.IndexOf(other);
    if index >= 0 {
      this.attitudes[index] = attitude;
      return;
    }
    ArrayPush(this.others, other.owner);
    ArrayPush(this.attitudes, attitude);
  }

  private func IndexOf(other: ref<AttitudeAgent>) -> Int32 {
    if !IsDefined(other) {
      return -1;
    }
    let i = 0;
    while i < ArraySize(this.others) {
      if Equals(this.others[i], other.owner) {
        return i;
      }
      i += 1;
    }
    return -1;
  }
}

// A component that is on or off.
public class SwitchedComponent extends IScriptable {
  private let off: Bool;

  public final func IsEnabled() -> Bool {
    return !this.off;
  }

  public final func Toggle(on: Bool) {
    this.off = !on;
  }
}

public class SenseComponent extends SwitchedComponent {}

// The ragdoll may take the NPC only while it is on.
public class RagdollComponent extends SwitchedComponent {}

public class TargetTrackerComponent extends IScriptable {
  private let threats: array<EntityID>;

  public final func AddThreat(target: EntityID) {
    if !ArrayContains(this.threats, target) {
      ArrayPush(this.threats, target);
    }
  }

  public final func HasThreats() -> Bool {
    return ArraySize(this.threats) > 0;
  }

  public final func ClearThreats() {
    ArrayClear(this.threats);
  }
}

public class AIReactionData extends IScriptable {
  public let reactionBehaviorName: CName;
}

// The handlers of stims and crowd events: each makes the NPC want to react.
public class ReactionManagerComponent extends IScriptable {
  public let owner: wref<GameObject>;
  private let desiredReaction: ref<AIReactionData>;

  public final func GetOwner() -> ref<GameObject> {
    return this.owner;
  }

  protected cb func OnEventReceived(evt: ref<Event>) -> Bool {
    return this.WantReaction(n"Event");
  }

  protected cb func OnAIEvent(evt: ref<AIEvent>) -> Bool {
    return this.WantReaction(n"AIEvent");
  }

  protected cb func OnStimThresholdEvent(evt: ref<StimThresholdEvent>) -> Bool {
    return this.WantReaction(n"StimThreshold");
  }

  protected cb func OnDelayStimEvent(evt: ref<DelayStimEvent>) -> Bool {
    return this.WantReaction(n"DelayStim");
  }

  protected cb func OnDetectedEvent(evt: ref<DetectedEvent>) -> Bool {
    return this.WantReaction(n"Detected");
  }

  protected cb func OnCrowdReaction(evt: ref<CrowdReactionEvent>) -> Bool {
    return this.WantReaction(n"Crowd");
  }

  private func WantReaction(behavior: CName) -> Bool {
    let data = new AIReactionData();
    data.reactionBehaviorName = behavior;
    this.desiredReaction = data;
    return true;
  }

  public final func GetDesiredReactionData() -> ref<AIReactionData> {
    return this.desiredReaction;
  }

  public final func SetDesiredReactionData(data: ref<AIReactionData>) {
    this.desiredReaction = data;
  }
}

// The NPC's reactions follow the preset of the mapping's name.
public class ReactionPresetSwapEvent extends Event {
  public let mappingName: CName;
}

public class RagdollDisableEvent extends Event {
  public let reason: CName;
}

// Puts the NPC into ragdoll while its ragdoll is on.
public class RagdollForceEvent extends Event {
  public let reason: CName;
}

public static func CreateDisableRagdollEvent(reason: CName) -> ref<Event> {
  let event = new RagdollDisableEvent();
  event.reason = reason;
  return event;
}

public class StimThresholdEvent extends Event {}

public class DelayStimEvent extends Event {}

public class DetectedEvent extends Event {}

public class CrowdReactionEvent extends Event {}

// How the NPC flinches: each hit it evaluates plays a reaction.
public class HitReactionComponent extends IScriptable {
  public let owner: wref<GameObject>;
  private let reactions: Int32;

  public final func GetOwner() -> ref<GameObject> {
    return this.owner;
  }

  public func EvaluateHit(hit: ref<gameHitEvent>) {
    this.reactions += 1;
  }

  public final func GetHitReactionsPlayed() -> Int32 {
    return this.reactions;
  }
}

// Applies each hit's status effects to what it struck; the stand-in knows none and only counts
// the hits it processed.
public class DamageSystem extends IScriptable {
  private let processed: Int32;

  public func ProcessStatusEffects(hit: ref<gameHitEvent>) {
    this.processed += 1;
  }

  public final func GetStatusEffectHitsProcessed() -> Int32 {
    return this.processed;
  }
}
