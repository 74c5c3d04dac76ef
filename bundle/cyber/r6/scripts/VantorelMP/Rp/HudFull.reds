module Vantorel.Rp

import Vantorel.Characters.VantorelCharacterSystem
import Vantorel.Inventory.VantorelServerInventory
import Vantorel.Jobs.VantorelCivilSystem
import Vantorel.Vehicles.VantorelVehicleHud

// The full set's part of the HUD page's state: who plays, health, clock, district, money, the job
// card, the weapon, the quick slots and the speedometer. Built every third tick only.
public abstract class VantorelHudFull {
  // The keys without the braces.
  public static func Json(game: GameInstance, rp: ref<VantorelRpSystem>, weapon: ref<VantorelHudWeapon>, vehicle: ref<VantorelVehicleHud>, inVehicle: Bool) -> String {
    let json = VantorelHudFull.Character(game)
      + ",\"hp\":" + IntToString(VantorelHudGame.Health(game))
      + ",\"time\":\"" + VantorelHudWeb.Clock(game) + "\""
      + ",\"place\":" + VantorelHudWeb.Str(VantorelHudGame.District(game));
    if IsDefined(rp) && rp.HasMoney() {
      json += ",\"cash\":" + IntToString(rp.GetCash()) + ",\"bank\":" + IntToString(rp.GetBank());
    }
    let civil = VantorelCivilSystem.Get(game);
    if IsDefined(civil) && civil.TrackerOn() {
      json += ",\"job\":{\"title\":" + VantorelHudWeb.Str(civil.TrackerTitle()) + ",\"label\":" + VantorelHudWeb.Str(civil.TrackerLabel())
        + ",\"info\":" + VantorelHudWeb.Str(civil.TrackerInfo()) + "}";
    }
    json += ",\"weapon\":" + weapon.Json(game) + ",\"quick\":" + VantorelHudFull.Quick(game, weapon.HeldId());
    if inVehicle {
      let speed = vehicle.Json(VantorelRpScreen.Now(game));
      if StrLen(speed) > 0 {
        json += ",\"veh\":" + speed;
      }
    }
    return json;
  }

  private static func Character(game: GameInstance) -> String {
    let characters = VantorelCharacterSystem.Get(game);
    let selected = IsDefined(characters) ? characters.GetSelected() : null;
    if !IsDefined(selected) {
      return "\"name\":\"\",\"pid\":0";
    }
    let name = StrLen(selected.surname) > 0 ? selected.name + " " + selected.surname : selected.name;
    return "\"name\":" + VantorelHudWeb.Str(name) + ",\"pid\":" + IntToString(selected.publicId);
  }

  // The server inventory's quick slots 1 to 5 as stack ids, empty for an empty slot; ids are
  // digits, so they are written as they are.
  private static func Quick(game: GameInstance, held: String) -> String {
    let inventory = VantorelServerInventory.Get(game);
    let items = "";
    let i = 0;
    while i < 5 {
      let uid = IsDefined(inventory) && i < ArraySize(inventory.quick) ? inventory.quick[i] : 0;
      items += (i > 0 ? ",\"" : "\"") + (uid > 0 ? IntToString(uid) : "") + "\"";
      i += 1;
    }
    return "{\"items\":[" + items + "],\"held\":\"" + held + "\"}";
  }
}
