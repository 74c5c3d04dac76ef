module Vantorel.Vehicles

import Vantorel.Network.Managers.VantorelWorldVehicle
import Vantorel.Network.Managers.VantorelWorldVehicles
import Vantorel.WebUI.VantorelJson

// The speedometer's slowly changing keys: the car's name and caption, its condition, fuel and lock.
public abstract class VantorelVehicleHudSlow {
  // The keys with a leading comma each.
  public static func Json(game: GameInstance, vehicle: ref<VehicleObject>) -> String {
    let cars = VantorelWorldVehicles.Get(game);
    let car = IsDefined(cars) ? cars.FindByEntity(vehicle) : null;
    let json = ",\"name\":" + VantorelJson.Quote(VantorelVehicleHudSlow.Name(game, vehicle, car))
      + ",\"sub\":" + VantorelJson.Quote(VantorelVehicleHudSlow.Caption(game, vehicle, car));
    let health = GameInstance.GetStatPoolsSystem(game).GetStatPoolValue(ToStatsObjectID(vehicle.GetEntityID()), gamedataStatPoolType.Health, true);
    if health > 0.0 {
      json += ",\"hp\":" + IntToString(RoundF(MinF(health, 100.0)));
    }
    if !IsDefined(car) {
      return json;
    }
    let fuel = VantorelFuelSystem.Get(game);
    let percent = IsDefined(fuel) ? fuel.PercentOf(car.netId) : -1.0;
    if percent >= 0.0 {
      json += ",\"fuel\":" + IntToString(VantorelFuelShown(percent));
    }
    if Equals(car.kind, "owned") {
      json += ",\"lock\":" + (car.Locked() ? "1" : "0");
    }
    return json;
  }

  // The owned car's name, else the record's; "" for none.
  public static func Name(game: GameInstance, vehicle: ref<VehicleObject>, car: ref<VantorelWorldVehicle>) -> String {
    let listed = IsDefined(car) && Equals(car.kind, "owned") ? VantorelListedCarName(game, car.uid) : "";
    return StrLen(listed) > 0 ? listed : VantorelCarRecord.DisplayName(vehicle.GetRecordID());
  }

  // Whose car it is, and how many ride in it besides the driver.
  public static func Caption(game: GameInstance, vehicle: ref<VehicleObject>, car: ref<VantorelWorldVehicle>) -> String {
    let whose = IsDefined(car) ? VantorelVehicleHudSlow.Whose(game, car) : "";
    let riders = VantorelPassengerCount(game, vehicle.GetEntityID());
    if riders == 0 {
      return whose;
    }
    let count = IntToString(riders) + " " + VantorelPassengerWord(riders);
    return StrLen(whose) > 0 ? whose + " · " + count : count;
  }

  private static func Whose(game: GameInstance, car: ref<VantorelWorldVehicle>) -> String {
    if Equals(car.kind, "test") {
      return "Тест-драйв";
    }
    if Equals(car.kind, "civil") {
      return "Служебная машина";
    }
    if !Equals(car.kind, "owned") {
      return "";
    }
    let system = VantorelVehicleSystem.Get(game);
    let listed = IsDefined(system) ? system.FindCar(car.uid) : null;
    if !IsDefined(listed) {
      return "Чужая машина";
    }
    return listed.own ? "Ваша машина" : "Машина по ключу";
  }
}

// A fuel level as shown: 0 only when empty, at most 100.
public func VantorelFuelShown(percent: Float) -> Int32 {
  if percent <= 0.0 {
    return 0;
  }
  return Max(1, RoundF(MinF(percent, 100.0)));
}

// Those seated in the car anywhere but the driver's seat.
public func VantorelPassengerCount(game: GameInstance, vehicle: EntityID) -> Int32 {
  let count = 0;
  let seats = [n"seat_front_right", n"seat_back_left", n"seat_back_right"];
  for seat in seats {
    if VehicleComponent.IsSlotOccupied(game, vehicle, seat) {
      count += 1;
    }
  }
  return count;
}

// The word for n passengers: 1, 21 "пассажир"; 2 to 4, 22 "пассажира"; 5, 11 to 14 "пассажиров".
public func VantorelPassengerWord(n: Int32) -> String {
  let last = n % 10;
  let lastTwo = n % 100;
  if last == 1 && lastTwo != 11 {
    return "пассажир";
  }
  if last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14) {
    return "пассажира";
  }
  return "пассажиров";
}
