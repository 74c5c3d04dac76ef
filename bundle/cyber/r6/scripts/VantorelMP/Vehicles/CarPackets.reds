module Vantorel.Vehicles

import Vantorel.Inventory.VantorelInventoryPage

// The owned-car texts past the lists, split at "|": "VEH", the kind, then its fields. A text
// short of its fields or with an id that is no number does nothing.
public abstract class VantorelCarPackets {
  public static func Take(system: ref<VantorelVehicleSystem>, fields: array<String>) {
    let count = ArraySize(fields);
    if count < 3 {
      return;
    }
    switch fields[1] {
      case "SHOW":
        system.showroom.SetPoints(fields);
        break;
      case "MENU":
        if Equals(fields[2], "dealer") || Equals(fields[2], "impound") {
          system.OpenMenu(fields[2], "");
        }
        break;
      case "SPAWN":
        if count >= 5 && VantorelInventoryPage.Digits(fields[2]) {
          system.OnSpawn(StringToInt(fields[2]), fields[3], fields[4], count > 5 ? fields[5] : "");
        }
        break;
      case "TEST":
        if StrLen(fields[2]) > 0 {
          system.StartTestDrive(fields[2], VantorelCarPackets.Seconds(count > 3 ? fields[3] : ""), count > 4 ? fields[4] : "");
        }
        break;
      case "IMPQ":
        if count >= 5 && VantorelInventoryPage.Digits(fields[2]) {
          system.OpenMenu("tow", fields[2] + "|" + fields[3] + "|" + fields[4]);
        }
        break;
    }
  }

  // A test drive's length; 60 s when the field is no positive number.
  private static func Seconds(field: String) -> Int32 {
    let seconds = VantorelInventoryPage.Digits(field) ? StringToInt(field) : 0;
    return seconds > 0 ? seconds : 60;
  }
}
