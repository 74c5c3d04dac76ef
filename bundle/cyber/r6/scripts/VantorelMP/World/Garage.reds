module Vantorel.World

// The player's own vehicles of the save follow the server's list of owned ones (the owned cars'
// system refuses every call of one in a session: cars come out of garages).
public class VantorelGarage extends ScriptableSystem {
  // Record names ("Vehicle.…"), or vehicle names for the save's vehicles without one.
  private let owned: array<String>;

  public static func Get(game: GameInstance) -> ref<VantorelGarage> {
    return GameInstance.GetScriptableSystemsContainer(game).Get(n"Vantorel.World.VantorelGarage") as VantorelGarage;
  }

  private func OnPlayerAttach(request: ref<PlayerAttachRequest>) {
    this.Apply();
  }

  public func SetOwned(records: array<String>) {
    this.owned = records;
    this.Apply();
  }

  public func IsOwned(record: String) -> Bool {
    return ArrayContains(this.owned, record);
  }

  public func HasAny() -> Bool {
    return ArraySize(this.owned) > 0;
  }

  // Each of the save's vehicles on when owned, off otherwise; then every owned one on.
  public func Apply() {
    if !VantorelMP_IsActive() {
      return;
    }
    let vehicles = GameInstance.GetVehicleSystem(this.GetGameInstance());
    let saved: array<PlayerVehicle>;
    vehicles.GetPlayerVehicles(saved);
    for vehicle in saved {
      let key = VantorelGarageKey(vehicle);
      vehicles.EnablePlayerVehicle(key, this.IsOwned(key), false);
    }
    for record in this.owned {
      vehicles.EnablePlayerVehicle(record, true, false);
    }
  }
}

public func VantorelGarageKey(vehicle: PlayerVehicle) -> String {
  let record = TDBID.ToStringDEBUG(vehicle.recordID);
  return StrBeginsWith(record, "Vehicle.") ? record : NameToString(vehicle.name);
}

public func VantorelOwnsAnyVehicle(game: GameInstance) -> Bool {
  let garage = VantorelGarage.Get(game);
  return IsDefined(garage) && garage.HasAny();
}

@wrapMethod(VehicleSystem)
public static func IsSummoningVehiclesRestricted(game: GameInstance) -> Bool {
  if VantorelMP_IsActive() && !VantorelOwnsAnyVehicle(game) {
    return true;
  }
  return wrappedMethod(game);
}

@wrapMethod(PopupsManager)
protected func SpawnVehiclesManagerPopup() {
  if VantorelMP_IsActive() && !VantorelOwnsAnyVehicle(GetGameInstance()) {
    return;
  }
  wrappedMethod();
}
