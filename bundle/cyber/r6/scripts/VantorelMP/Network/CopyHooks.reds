module Vantorel.Network.Managers

// A remote copy is a game NPC that the game must not treat as one: no status effects, hit
// reactions, stims or crowd reactions, and no scanning. Outside a session every hook is the
// game's method alone.

@wrapMethod(DamageSystem)
public func ProcessStatusEffects(hit: ref<gameHitEvent>) {
  if IsDefined(hit) && VantorelCopyGuard.IsCopy(hit.target) {
    return;
  }
  wrappedMethod(hit);
}

@wrapMethod(HitReactionComponent)
public func EvaluateHit(hit: ref<gameHitEvent>) {
  if VantorelCopyGuard.IsCopy(this.GetOwner()) {
    return;
  }
  wrappedMethod(hit);
}

@wrapMethod(ReactionManagerComponent)
protected cb func OnEventReceived(evt: ref<Event>) -> Bool {
  return VantorelCopyGuard.IsCopy(this.GetOwner()) ? false : wrappedMethod(evt);
}

@wrapMethod(ReactionManagerComponent)
protected cb func OnAIEvent(evt: ref<AIEvent>) -> Bool {
  return VantorelCopyGuard.IsCopy(this.GetOwner()) ? false : wrappedMethod(evt);
}

@wrapMethod(ReactionManagerComponent)
protected cb func OnStimThresholdEvent(evt: ref<StimThresholdEvent>) -> Bool {
  return VantorelCopyGuard.IsCopy(this.GetOwner()) ? false : wrappedMethod(evt);
}

@wrapMethod(ReactionManagerComponent)
protected cb func OnDelayStimEvent(evt: ref<DelayStimEvent>) -> Bool {
  return VantorelCopyGuard.IsCopy(this.GetOwner()) ? false : wrappedMethod(evt);
}

@wrapMethod(ReactionManagerComponent)
protected cb func OnDetectedEvent(evt: ref<DetectedEvent>) -> Bool {
  return VantorelCopyGuard.IsCopy(this.GetOwner()) ? false : wrappedMethod(evt);
}

@wrapMethod(ReactionManagerComponent)
protected cb func OnCrowdReaction(evt: ref<CrowdReactionEvent>) -> Bool {
  return VantorelCopyGuard.IsCopy(this.GetOwner()) ? false : wrappedMethod(evt);
}

@wrapMethod(GameObject)
public func ShouldShowScanner() -> Bool {
  return VantorelCopyGuard.IsCopy(this) ? false : wrappedMethod();
}

@wrapMethod(NPCPuppet)
public func CompileScannerChunks() -> Bool {
  return VantorelCopyGuard.IsCopy(this) ? false : wrappedMethod();
}
