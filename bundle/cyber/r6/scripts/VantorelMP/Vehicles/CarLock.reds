module Vantorel.Vehicles

import Vantorel.Network.Managers.VantorelWorldVehicle
import Vantorel.Network.Managers.VantorelWorldVehicles
import Vantorel.WebUI.*

// The own car's lock: G at nobody opens its menu (or toggles it at once without the page), and
// every car near the player whose lock changed answers with a door sound and a blinker flash.
public class VantorelCarLock extends ScriptableSystem {
  private let menuOpen: Bool;
  // The car whose menu is open.
  private let menuUid: Int32;
  private let log: ref<VantorelCarLog>;

  public static func Get(game: GameInstance) -> ref<VantorelCarLock> {
    return GameInstance.GetScriptableSystemsContainer(game).Get(n"Vantorel.Vehicles.VantorelCarLock") as VantorelCarLock;
  }

  private func OnAttach() {
    this.log = new VantorelCarLog();
  }

  // G at nobody: the own car's lock menu; true when it opened or the lock was toggled.
  public func TryMenu() -> Bool {
    let car = VantorelLockTarget(this.GetGameInstance());
    if !IsDefined(car) {
      return false;
    }
    if !VantorelUI_IsReady() {
      this.Toggle(car.uid);
      return true;
    }
    this.menuOpen = true;
    this.menuUid = car.uid;
    VantorelUI_Emit("menu:open", this.MenuJson(car));
    VantorelUI_SetFocus(true);
    return true;
  }

  // A page command of this system's group: the whole event name and the payload.
  public func OnWeb(event: String, payload: String) {
    if !this.menuOpen {
      return;
    }
    if Equals(event, "car:close") {
      this.Release();
      return;
    }
    if !Equals(event, "car:pick") {
      return;
    }
    // The menu has one item: any other index is no pick of it.
    if !Equals(payload, "0") {
      this.log.Line("lock menu pick dropped: " + VantorelJson.Quote(payload));
      return;
    }
    this.Toggle(this.menuUid);
    VantorelUI_Emit("menu:close", "{\"owner\":\"car\"}");
    this.Release();
  }

  // The server locked or unlocked a car the player knows: heard and seen only near it.
  public func OnLockChanged(netId: String, locked: Bool) {
    let game = this.GetGameInstance();
    let cars = VantorelWorldVehicles.Get(game);
    let car = IsDefined(cars) ? cars.Find(netId) : null;
    let vehicle = IsDefined(car) ? cars.Loaded(car) : null;
    let player = GetPlayer(game);
    if !IsDefined(vehicle) || !IsDefined(player) {
      return;
    }
    if VantorelDistance(vehicle.GetWorldPosition(), player.GetWorldPosition()) > 40.0 {
      return;
    }
    GameObjectAudio.PlaySound(vehicle, n"dev_doors_hidden_stop");
    this.Blinkers(vehicle, true);
    VantorelBlinkersOff.Arm(this, vehicle, 0.45);
  }

  public func Blinkers(vehicle: ref<VehicleObject>, on: Bool) {
    if !IsDefined(vehicle) {
      return;
    }
    let toggle = new VehicleLightQuestToggleEvent();
    toggle.lightType = vehicleELightType.Blinkers;
    toggle.toggle = on;
    vehicle.QueueEvent(toggle);
  }

  private func MenuJson(car: ref<VantorelWorldVehicle>) -> String {
    let title = VantorelListedCarName(this.GetGameInstance(), car.uid);
    let locked = car.Locked();
    return "{\"owner\":\"car\",\"title\":" + VantorelJson.Quote(StrLen(title) > 0 ? title : "Машина")
      + ",\"tech\":\"\",\"lines\":[" + VantorelJson.Quote(car.plate) + "," + VantorelJson.Quote(locked ? "Сейчас закрыта" : "Сейчас открыта")
      + "],\"items\":[" + VantorelJson.Quote(locked ? "Открыть машину" : "Закрыть машину") + "]}";
  }

  private func Toggle(uid: Int32) {
    let cars = VantorelVehicleSystem.Get(this.GetGameInstance());
    if IsDefined(cars) {
      cars.Send("/lockcar " + IntToString(uid));
    }
  }

  private func Release() {
    this.menuOpen = false;
    VantorelUI_SetFocus(false);
  }
}

// The car whose lock the player may switch: the owned car he sits in when he holds its key, else
// on foot the nearest car he holds a key to within 4.5 m; null for none.
public func VantorelLockTarget(game: GameInstance) -> ref<VantorelWorldVehicle> {
  let cars = VantorelWorldVehicles.Get(game);
  let player = GetPlayer(game);
  if !IsDefined(cars) || !IsDefined(player) {
    return null;
  }
  let seated = GetMountedVehicle(player);
  if IsDefined(seated) {
    let car = cars.FindByEntity(seated);
    return IsDefined(car) && Equals(car.kind, "owned") && car.HasKey() ? car : null;
  }
  return cars.FindByEntity(cars.NearestKeyed(player.GetWorldPosition(), 4.5));
}

// The name of the player's listed car of that id; "" when it is not his.
public func VantorelListedCarName(game: GameInstance, uid: Int32) -> String {
  let system = VantorelVehicleSystem.Get(game);
  let car = IsDefined(system) ? system.FindCar(uid) : null;
  return IsDefined(car) ? system.CarName(car.record) : "";
}

// The blinkers' flash ends.
public class VantorelBlinkersOff extends DelayCallback {
  private let lock: wref<VantorelCarLock>;
  private let vehicle: wref<VehicleObject>;

  public static func Arm(lock: ref<VantorelCarLock>, vehicle: ref<VehicleObject>, delay: Float) {
    let off = new VantorelBlinkersOff();
    off.lock = lock;
    off.vehicle = vehicle;
    GameInstance.GetDelaySystem(lock.GetGameInstance()).DelayCallback(off, delay, false);
  }

  public func Call() {
    let lock = this.lock;
    let vehicle = this.vehicle;
    if IsDefined(lock) && IsDefined(vehicle) {
      lock.Blinkers(vehicle, false);
    }
  }
}
