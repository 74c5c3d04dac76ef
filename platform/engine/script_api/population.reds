// The characters and cars that fill the streets, as their records describe them (population.h),
// and the objects around a place (targeting_system.h).

enum gamedataAffiliation {
  Unaffiliated = 0,
  Civilian = 1,
  NCPD = 2,
  Arasaka = 3,
  Militech = 4,
  KangTao = 5,
  TygerClaws = 6,
  Maelstrom = 7,
  Valentinos = 8,
  SixthStreet = 9,
  Animals = 10,
  VoodooBoys = 11,
  Wraiths = 12,
  Scavengers = 13,
  Mox = 14,
  Barghest = 15,
}

enum gamedataNPCType {
  Human = 0,
  Android = 1,
  Drone = 2,
  Mech = 3,
  Spiderbot = 4,
}

// The kind of story an NPC belongs to; General for none.
enum gamedataNPCQuestAffiliation {
  General = 0,
  MainQuest = 1,
  SideQuest = 2,
  MinorQuest = 3,
  StreetStory = 4,
}

@addMethod(ScriptedPuppet)
public final native func GetRecordID() -> TweakDBID;

@addMethod(ScriptedPuppet)
public final native func GetDisplayName() -> String;

@addMethod(ScriptedPuppet)
public final native func GetAffiliation() -> gamedataAffiliation;

@addMethod(ScriptedPuppet)
public final native func GetNPCType() -> gamedataNPCType;

@addMethod(ScriptedPuppet)
public final native func GetQuestAffiliation() -> gamedataNPCQuestAffiliation;

// A pedestrian of the game's crowd.
@addMethod(ScriptedPuppet)
public final native func IsCrowd() -> Bool;

@addMethod(ScriptedPuppet)
public final native func IsCharacterPolice() -> Bool;

@addMethod(ScriptedPuppet)
public final native func IsVendor() -> Bool;

// A character the story needs.
@addMethod(ScriptedPuppet)
public final native func IsQuest() -> Bool;

@addMethod(VehicleObject)
public final native func GetAffiliation() -> gamedataAffiliation;

// One of the player's own vehicles of the save.
@addMethod(VehicleObject)
public final native func IsPlayerVehicle() -> Bool;

// A car of the game's traffic.
@addMethod(VehicleObject)
public final native func IsCrowdVehicle() -> Bool;

public native class TargetingSystem extends IGameSystem {
  // Every game object within the radius of the origin, the origin left out.
  public final native func GetObjectsAround(origin: ref<GameObject>, radius: Float) -> array<ref<GameObject>>;
  // The object the camera looks at (the instigator never); null when none.
  public final native func GetLookAtObject(instigator: ref<GameObject>, ignoreTransparent: Bool, lookAtVehicles: Bool) -> ref<GameObject>;
}

@addMethod(GameInstance)
public static native func GetTargetingSystem(self: GameInstance) -> ref<TargetingSystem>;
