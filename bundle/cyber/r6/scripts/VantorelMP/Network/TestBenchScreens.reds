module Vantorel.Network.Managers

import Vantorel.Inventory.VantorelServerInventory
import Vantorel.Phone.VantorelGlassesSystem
import Vantorel.Social.VantorelEmoteSystem
import Vantorel.WebUI.VantorelLua_Command
import Vantorel.World.VantorelDoorSync

// The bench's commands for screens, the script resources and the doors.

// "inv" the own inventory, "optics" the optics hub (or closes it), "map" the hub's world map,
// "emotes" the pose menu.
@addMethod(VantorelTestBench)
private func OpenScreen(name: String) {
  let game = this.GetGameInstance();
  switch name {
    case "inv":
      VantorelServerInventory.Get(game).OpenMenu();
      break;
    case "optics":
      VantorelGlassesSystem.Get(game).Toggle();
      break;
    case "map":
      VantorelGlassesSystem.Get(game).OpenWorldMap();
      break;
    case "emotes":
      VantorelEmoteSystem.Get(game).OpenMenu();
      break;
    default:
      this.Log("ui: no screen " + name);
  }
}

// The game's own inventory menu of the hub.
@addMethod(VantorelTestBench)
private func OpenHubMenu() {
  let start = new StartHubMenuEvent();
  start.SetStartMenu(n"inventory_screen");
  GameInstance.GetUISystem(this.GetGameInstance()).QueueEvent(start);
}

@addMethod(VantorelTestBench)
private func OfferLua(line: String) {
  this.Log("lua: " + (VantorelLua_Command(line) ? "taken" : "not taken"));
}

// "door|key|0 or 1": the door line as the server would send it; the sync takes it in the form of
// its mode (a number key, or a registry key with its version) and leaves the other alone.
@addMethod(VantorelTestBench)
private func DoorLine(fields: array<String>) {
  let doors = VantorelDoorSync.Get(this.GetGameInstance());
  let key = VantorelTestBench.Field(fields, 2);
  if !IsDefined(doors) || StrLen(key) == 0 {
    this.Log("door: no door key");
    return;
  }
  let open = VantorelTestBench.Number(fields, 3, 0.0) > 0.5;
  doors.OnPacket(key, open);
  doors.OnPacket2(key, open);
}

@addMethod(VantorelTestBench)
private func DoorsBench(fields: array<String>) {
  let doors = VantorelDoorSync.Get(this.GetGameInstance());
  if !IsDefined(doors) {
    this.Log("doors: no door sync");
    return;
  }
  let further: array<String>;
  let i = 2;
  while i < ArraySize(fields) {
    ArrayPush(further, fields[i]);
    i += 1;
  }
  doors.Bench(further);
}
