// Characters in vehicle seats: the mount data, the AI's "Mount" event, the mounting facility's
// instant requests, the seat workspots and what the scripts ask about a seat and its vehicle.

public native class MountEventData extends IScriptable {
  native let slotName: CName;
  native let mountParentEntityId: EntityID;
  native let isInstant: Bool;
  native let ignoreHLS: Bool;
}

public native class AIEvent extends Event {
  native let name: CName;
}

// Queued on a character: its AI seats it at the next world step when the seat is free.
public native class MountAIEvent extends AIEvent {
  native let data: ref<MountEventData>;
}

enum gameMountingObjectType {
  Object = 0,
  Vehicle = 1,
}

enum gameMountingRelationshipType {
  Parent = 0,
  Child = 1,
}

public native struct MountingRelationship {
  native let otherMountableType: gameMountingObjectType;
  native let relationshipType: gameMountingRelationshipType;
  native let otherObject: wref<GameObject>;
}

// "isInstant" false: the player is seated after the way in, at the next world step.
public native class MountingRequest extends IScriptable {
  native let childId: EntityID;
  native let mountData: ref<MountEventData>;
}

public native class UnmountingRequest extends IScriptable {
  native let childId: EntityID;
  native let isInstant: Bool;
}

public native class MountingFacility extends IGameSystem {
  // Seats the character; false when the vehicle, the seat or the character is missing or the seat
  // is taken (or the vehicle's "OccupantSlots" lack it). The player hears of it by his mounting event.
  public final native func Mount(request: ref<MountingRequest>) -> Bool;
  public final native func Unmount(request: ref<UnmountingRequest>) -> Bool;
}

// A part that fell off the car.
public native class VehicleOnPartDetachedEvent extends Event {
  native let partName: CName;
}

// The game asks everybody out of the car.
public native class VehicleForceOccupantOut extends Event {}

// The component of every car; the game raises the car's damage and door events on it.
public native class VehicleComponent extends IComponent {
  public final native func GetVehicle() -> ref<VehicleObject>;
  public final native func GetPS() -> ref<VehicleComponentPS>;
  protected cb func OnVehicleOnPartDetached(evt: ref<VehicleOnPartDetachedEvent>) -> Bool {
    return true;
  }
  // The player is put out of the car at once.
  protected cb func OnVehicleForceOccupantOut(evt: ref<VehicleForceOccupantOut>) -> Bool {
    let player = GetPlayer(GetGameInstance());
    let vehicle = this.GetVehicle();
    let seated = IsDefined(player) ? GetMountedVehicle(player) : null;
    if !IsDefined(seated) || !IsDefined(vehicle) || !Equals(seated.GetEntityID(), vehicle.GetEntityID()) {
      return false;
    }
    let request = new UnmountingRequest();
    request.childId = player.GetEntityID();
    request.isInstant = true;
    GameInstance.GetMountingFacility(GetGameInstance()).Unmount(request);
    return true;
  }
  // A locked door forced open (vehicle_component_ps.reds).
  protected cb func OnActionDemolition(evt: ref<ActionDemolition>) -> Bool {
    this.GetPS().OpenDoor(evt.slotName);
    return true;
  }
  protected cb func OnActionEngineering(evt: ref<ActionEngineering>) -> Bool {
    this.GetPS().OpenDoor(evt.slotName);
    return true;
  }
  // A door interaction: the stand-in game's doors have no state of their own.
  protected cb func OnInteractionUsed(evt: ref<InteractionChoiceEvent>) -> Bool {
    return true;
  }
  // The 16 values of the car's destruction grid after a hit (vehicle_glass.reds).
  protected cb func OnGridDestruction(evt: ref<VehicleGridDestructionEvent>) -> Bool {
    return true;
  }
  public static native func IsMountedToVehicle(game: GameInstance, object: ref<GameObject>) -> Bool;
  // Somebody sits in the seat of the vehicle.
  public static native func IsSlotOccupied(game: GameInstance, vehicleId: EntityID, slot: CName) -> Bool;
  // The passenger anim sets applied: 0 for a seat the vehicle lacks.
  public static native func SetAnimsetOverrideForPassenger(passenger: ref<GameObject>, vehicle: ref<VehicleObject>, seat: CName, weight: Float) -> Int32;
}
