module Vantorel.Vehicles

import Vantorel.WebUI.VantorelJson

// The dealer's categories in the order the menus show them, with their names; a key the server
// adds later is shown as it is.
public abstract class VantorelDealerCategories {
  public static func Known() -> array<String> {
    return ["economy", "sport", "luxury", "moto"];
  }

  public static func Name(key: String) -> String {
    switch key {
      case "economy":
        return "Эконом";
      case "sport":
        return "Спорт";
      case "luxury":
        return "Люкс";
      case "moto":
        return "Мото";
    }
    return key;
  }

  // The catalog's categories: the known ones in their order, then the others as they come.
  public static func Of(catalog: array<ref<VantorelDealerCar>>) -> array<String> {
    let keys: array<String>;
    for key in VantorelDealerCategories.Known() {
      for car in catalog {
        if Equals(car.category, key) {
          ArrayPush(keys, key);
          break;
        }
      }
    }
    for car in catalog {
      if !ArrayContains(keys, car.category) {
        ArrayPush(keys, car.category);
      }
    }
    return keys;
  }

  // The record's maker, else the first word of the catalog's name.
  public static func Maker(car: ref<VantorelDealerCar>) -> String {
    let maker = VantorelCarRecord.Maker(TDBID.Create(car.record));
    if StrLen(maker) > 0 {
      return maker;
    }
    return StrSplit(car.name, " ")[0];
  }
}

// The web dealer's data: the catalog with the ratings and paint of each model, and the wallet.
public abstract class VantorelDealerWeb {
  public static func Open(system: ref<VantorelVehicleSystem>) -> String {
    let catalog = system.GetCatalog();
    let cats = "";
    for key in VantorelDealerCategories.Of(catalog) {
      cats += (StrLen(cats) > 0 ? "," : "") + "[" + VantorelJson.Quote(key) + "," + VantorelJson.Quote(VantorelDealerCategories.Name(key)) + "]";
    }
    let colors = "";
    let names = VantorelCarPaint.Names();
    let i = 0;
    for color in VantorelCarPaint.Colors() {
      colors += (i > 0 ? "," : "") + "[" + VantorelJson.Quote(color) + "," + VantorelJson.Quote(names[i]) + "]";
      i += 1;
    }
    let cars = "";
    for car in catalog {
      cars += (StrLen(cars) > 0 ? "," : "") + VantorelDealerWeb.Car(car);
    }
    return "{" + VantorelDealerWeb.Purses(system) + ",\"cats\":[" + cats + "],\"colors\":[" + colors + "],\"cars\":[" + cars + "]}";
  }

  public static func Wallet(system: ref<VantorelVehicleSystem>) -> String {
    return "{" + VantorelDealerWeb.Purses(system) + "}";
  }

  private static func Purses(system: ref<VantorelVehicleSystem>) -> String {
    let cash: Int64;
    let bank: Int64;
    system.showroom.Wallet(cash, bank);
    return "\"cash\":" + IntToString(cash) + ",\"bank\":" + IntToString(bank);
  }

  private static func Car(car: ref<VantorelDealerCar>) -> String {
    let record = TDBID.Create(car.record);
    let ratings = VantorelCarRatings.Of(record);
    return "{\"rec\":" + VantorelJson.Quote(car.record) + ",\"name\":" + VantorelJson.Quote(car.name)
      + ",\"price\":" + IntToString(car.price) + ",\"cat\":" + VantorelJson.Quote(car.category)
      + ",\"maker\":" + VantorelJson.Quote(VantorelDealerCategories.Maker(car))
      + ",\"layout\":" + VantorelJson.Quote(VantorelCarRecord.Layout(record))
      + ",\"years\":" + VantorelJson.Quote(VantorelCarRecord.Years(record))
      + ",\"paint\":" + (VantorelCarRecord.CanRepaint(record) ? "true" : "false")
      + ",\"speed\":" + FloatToStringPrec(ratings.speed, 3) + ",\"accel\":" + FloatToStringPrec(ratings.accel, 3)
      + ",\"handling\":" + FloatToStringPrec(ratings.handling, 3) + ",\"braking\":" + FloatToStringPrec(ratings.braking, 3)
      + ",\"speedText\":" + VantorelJson.Quote(ratings.speedText) + ",\"accelText\":" + VantorelJson.Quote(ratings.accelText) + "}";
  }
}
