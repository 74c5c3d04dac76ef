module Vantorel.World

// No police of the game in a session: its spawns, roadblocks, flying cars and heat do nothing,
// and the crowd's own police stay off. The server's players are the police.

public func VantorelPreventionCrowdOff(game: GameInstance) {
  let prevention = PreventionSystem.Get(game);
  if IsDefined(prevention) {
    prevention.TogglePreventionCrowdSpawns(false);
  }
}

@wrapMethod(PreventionSystem)
public func TryRequestVehicleSpawnWithStrategy() -> Bool {
  return VantorelMP_IsActive() ? false : wrappedMethod();
}

@wrapMethod(PreventionSystem)
public func ShouldSpawnRoadblockade() -> Bool {
  return VantorelMP_IsActive() ? false : wrappedMethod();
}

@wrapMethod(PreventionSystem)
public func CanRequestAVSpawn() -> Bool {
  return VantorelMP_IsActive() ? false : wrappedMethod();
}

@wrapMethod(PreventionSystem)
public func TrySpawnPoliceOnFootFallback() {
  if !VantorelMP_IsActive() {
    wrappedMethod();
  }
}

@wrapMethod(PreventionSystem)
public func RequestUnitSpawn() {
  if !VantorelMP_IsActive() {
    wrappedMethod();
  }
}

@wrapMethod(PreventionSystem)
public func RequestAVSpawnAtPosition(position: Vector4) {
  if !VantorelMP_IsActive() {
    wrappedMethod(position);
  }
}

@wrapMethod(PreventionSystem)
public func SpawnRoadblockade() {
  if !VantorelMP_IsActive() {
    wrappedMethod();
  }
}

@wrapMethod(PreventionSystem)
public func ProcessPreventionDamageRequest(request: ref<PreventionDamageRequest>) {
  if !VantorelMP_IsActive() {
    wrappedMethod(request);
  }
}

@wrapMethod(PreventionSystem)
public func HeatPipeline() {
  if !VantorelMP_IsActive() {
    wrappedMethod();
  }
}

@wrapMethod(PreventionSystem)
public func SpawnFallbackUnits() -> Int32 {
  return VantorelMP_IsActive() ? 0 : wrappedMethod();
}

@wrapMethod(PreventionSystem)
public func TogglePreventionSystem(toggle: Bool) {
  wrappedMethod(toggle);
  if VantorelMP_IsActive() {
    this.TogglePreventionCrowdSpawns(false);
  }
}

@wrapMethod(PreventionSystem)
protected func OnPreventionTickRequest(request: ref<PreventionTickRequest>) {
  wrappedMethod(request);
  if VantorelMP_IsActive() {
    this.TogglePreventionCrowdSpawns(false);
  }
}
