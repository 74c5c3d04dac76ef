module Vantorel.Vehicles

import Vantorel.Rp.VantorelRpSystem
import VantorelHUD.VantorelAmount

// The player's cars and the dealer's catalog as the server lists them, the car texts routed to
// their systems, the test drive, the impound and tow menus and the dealership.
public class VantorelVehicleSystem extends ScriptableSystem {
  private let cars: array<ref<VantorelOwnedCar>>;
  private let catalog: array<ref<VantorelDealerCar>>;
  // The dealer's showroom with its preview car and menus.
  public let showroom: ref<VantorelShowroom>;

  public static func Get(game: GameInstance) -> ref<VantorelVehicleSystem> {
    return GameInstance.GetScriptableSystemsContainer(game).Get(n"Vantorel.Vehicles.VantorelVehicleSystem") as VantorelVehicleSystem;
  }

  // The character system offers each character-channel text here, after the civil jobs.
  public static func Route(game: GameInstance, text: String) -> Bool {
    let system = VantorelVehicleSystem.Get(game);
    return VantorelMP_IsActive() && IsDefined(system) && system.OnPacket(text);
  }

  private func OnAttach() {
    this.showroom = VantorelShowroom.Create(this);
  }

  // True when the text was this system's.
  public func OnPacket(text: String) -> Bool {
    if !StrBeginsWith(text, "VEH|") {
      return false;
    }
    let game = this.GetGameInstance();
    if StrBeginsWith(text, "VEH|FUEL|") || StrBeginsWith(text, "VEH|STATIONS|") || StrBeginsWith(text, "VEH|FUELMENU|")
        || StrBeginsWith(text, "VEH|FUELDONE|") || StrBeginsWith(text, "VEH|NOTE|") {
      let fuel = VantorelFuelSystem.Get(game);
      if IsDefined(fuel) {
        fuel.OnPacket(text);
      }
      return true;
    }
    if StrBeginsWith(text, "VEH|GARAGES") || StrBeginsWith(text, "VEH|GARAGE|") || StrBeginsWith(text, "VEH|DRIVE|") {
      let garage = VantorelGarageSystem.Get(game);
      if IsDefined(garage) {
        garage.OnPacket(text);
      }
      return true;
    }
    if StrBeginsWith(text, "VEH|LIST~") || Equals(text, "VEH|LIST") {
      this.OnList(text);
      return true;
    }
    if StrBeginsWith(text, "VEH|CAT~") || Equals(text, "VEH|CAT") {
      this.OnCatalog(text);
      return true;
    }
    return true;
  }

  // LIST: the list replaced, cars no longer listed forgotten.
  private func OnList(text: String) {
    let cars: array<ref<VantorelOwnedCar>>;
    for record in StrSplit(text, "~") {
      let fields = StrSplit(record, "|");
      if ArraySize(fields) < 6 {
        continue;
      }
      let car = new VantorelOwnedCar();
      car.uid = StringToInt(fields[0]);
      car.record = fields[1];
      car.plate = fields[2];
      car.state = fields[3];
      car.own = Equals(fields[4], "1");
      car.fine = VantorelRpSystem.ParseMoney(fields[5]);
      car.color = ArraySize(fields) > 6 ? fields[6] : "";
      car.locked = ArraySize(fields) > 7 && Equals(fields[7], "1");
      ArrayPush(cars, car);
    }
    this.cars = cars;
  }

  // CAT: the catalog replaced.
  private func OnCatalog(text: String) {
    let catalog: array<ref<VantorelDealerCar>>;
    for record in StrSplit(text, "~") {
      let fields = StrSplit(record, "|");
      if ArraySize(fields) < 4 {
        continue;
      }
      let car = new VantorelDealerCar();
      car.record = fields[0];
      car.name = fields[1];
      car.price = VantorelRpSystem.ParseMoney(fields[2]);
      car.category = fields[3];
      ArrayPush(catalog, car);
    }
    this.catalog = catalog;
  }

  public func GetCars() -> array<ref<VantorelOwnedCar>> {
    return this.cars;
  }

  public func GetCatalog() -> array<ref<VantorelDealerCar>> {
    return this.catalog;
  }

  // The listed car of that id; null when the player has none.
  public func FindCar(uid: Int32) -> ref<VantorelOwnedCar> {
    for car in this.cars {
      if car.uid == uid {
        return car;
      }
    }
    return null;
  }

  // The catalog's name, else the record's localized name, else the bare record.
  public func CarName(record: String) -> String {
    for car in this.catalog {
      if Equals(car.record, record) && StrLen(car.name) > 0 {
        return car.name;
      }
    }
    let shown = VantorelCarRecord.DisplayName(TDBID.Create(record));
    return StrLen(shown) > 0 ? shown : VantorelCarTexts.BareRecord(record);
  }

  // Digits grouped in threes by blanks: 1500 → "1 500".
  public static func Money(value: Int64) -> String {
    return VantorelAmount(value);
  }

  public func Send(command: String) {
    let rp = VantorelRpSystem.Get(this.GetGameInstance());
    if IsDefined(rp) {
      rp.SendCommand(command);
    }
  }

  public func Notify(text: String, seconds: Float) {
    let rp = VantorelRpSystem.Get(this.GetGameInstance());
    if IsDefined(rp) {
      rp.Notify(text, seconds);
    }
  }

  public func Now() -> Float {
    return EngineTime.ToFloat(GameInstance.GetSimTime(this.GetGameInstance()));
  }

  // Any vehicle menu (impound, tow) or the dealer is open: nothing else opens meanwhile.
  public func IsMenuOpen() -> Bool {
    return this.showroom.IsMenuOpen();
  }

  // A page command of this system's group: the whole event name and the payload.
  public func OnWeb(event: String, payload: String) {
    if StrBeginsWith(event, "dealer:") {
      this.showroom.OnWeb(event, payload);
    }
  }

  // The player stands in the dealer's showroom.
  public func IsInShowroom() -> Bool {
    return this.showroom.IsInside();
  }

  // Paints the car in a colour of the server's format; false while it cannot yet.
  public func Paint(vehicle: ref<VehicleObject>, color: String) -> Bool {
    return this.showroom.Paint(vehicle, color);
  }
}
