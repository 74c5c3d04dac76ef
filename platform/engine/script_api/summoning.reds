// Summoning the player's own vehicles of the save (player_vehicles.h): the list the vehicle
// system keeps, the quick slot that calls the active one and the popup that picks one.

public native struct PlayerVehicle {
  native let name: CName;
  native let recordID: TweakDBID;
  native let isUnlocked: Bool;
}

public native class VehicleSystem extends IGameSystem {
  public final native func GetPlayerVehicles(out vehicles: array<PlayerVehicle>);
  // The vehicle by its record's name or its own; false when there is none.
  public final native func EnablePlayerVehicle(vehicle: String, enable: Bool, despawnIfDisabling: Bool) -> Bool;

  // Whether the story keeps the player from calling a vehicle; nothing here does.
  public static func IsSummoningVehiclesRestricted(game: GameInstance) -> Bool {
    return false;
  }
}

@addMethod(GameInstance)
public static native func GetVehicleSystem(self: GameInstance) -> ref<VehicleSystem>;

// The quick slot's call of a vehicle: it comes to the player.
public class QuickSlotsManager extends IScriptable {
  private let summoned: TweakDBID;
  private let active: TweakDBID;
  public func SummonVehicle(vehicle: TweakDBID) {
    this.summoned = vehicle;
  }
  // The vehicle key: the vehicle chosen last comes.
  public func SummonActiveVehicle(force: Bool) {
    this.summoned = this.active;
  }
  // The vehicle chosen in the list of the player's vehicles.
  public func SetActiveVehicle(vehicleData: PlayerVehicle) {
    this.active = vehicleData.recordID;
  }
  public final func GetActiveVehicle() -> TweakDBID {
    return this.active;
  }
  // The vehicle last called.
  public final func GetSummonedVehicle() -> TweakDBID {
    return this.summoned;
  }
}

public class PopupsManager extends IScriptable {
  private let vehiclesPopups: Int32;
  // The list of the player's vehicles to call one.
  protected func SpawnVehiclesManagerPopup() {
    this.vehiclesPopups += 1;
  }
  public final func GetVehiclesPopupCount() -> Int32 {
    return this.vehiclesPopups;
  }
}
