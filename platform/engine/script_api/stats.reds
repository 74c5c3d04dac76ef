// Stat pools (health and the like, per entity, as per cent values) and god modes.

public native struct StatsObjectID {
  native let entityHash: Uint64;
}

enum gamedataStatPoolType {
  Health = 0,
  Stamina = 1,
  Memory = 2,
}

enum gameGodModeType {
  Immortal = 0,
  Invulnerable = 1,
  Mortal = 2,
}

public native class StatPoolsSystem extends IGameSystem {
  // Sets the pool of the entity to a value; `perc` reads it as a per cent of the pool's maximum.
  public final native func RequestSettingStatPoolValue(objectID: StatsObjectID, statPoolType: gamedataStatPoolType, newValue: Float, instigator: ref<GameObject>, perc: Bool);
  public final native func GetStatPoolValue(objectID: StatsObjectID, statPoolType: gamedataStatPoolType, perc: Bool) -> Float;
}

public native class GodModeSystem extends IGameSystem {
  public final native func AddGodMode(entityID: EntityID, mode: gameGodModeType, source: CName);
  // Removes every god mode that the source gave the entity.
  public final native func ClearGodMode(entityID: EntityID, source: CName);
  public final native func HasGodMode(entityID: EntityID, mode: gameGodModeType) -> Bool;
}

// The stats id of an entity.
public static native func ToStatsObjectID(entityID: EntityID) -> StatsObjectID;

// A ragdoll the puppet falls into at once, whatever its state.
public native class RagdollNotifyEnabledEvent extends Event {}
public static native func CreateForceRagdollEvent(reason: CName) -> ref<Event>;
