module Vantorel.World

import Vantorel.WebUI.VantorelUI_IsFocused

// A route for the GPS: the world map opens centred on the target, and as soon as the controller of
// the target's pin is made, the pin is tracked and the map closes again. Each new route makes the
// timers of the last one stale.
public class VantorelPlacesRoute {
  private let system: wref<VantorelPlacesSystem>;
  private let place: ref<VantorelPlace>;
  private let pin: NewMappinID;
  private let pinPosition: Vector4;
  private let waitingPin: Bool;
  private let tries: Int32;
  private let serial: Int32;

  public static func Create(system: ref<VantorelPlacesSystem>) -> ref<VantorelPlacesRoute> {
    let route = new VantorelPlacesRoute();
    route.system = system;
    return route;
  }

  public func ToPlace(place: ref<VantorelPlace>) {
    this.place = place;
    this.waitingPin = false;
    this.serial += 1;
    VantorelRouteStep.After(this, n"open place", 0.5);
  }

  public func ToPin(pin: NewMappinID, position: Vector4) {
    this.place = null;
    this.pin = pin;
    this.pinPosition = position;
    this.waitingPin = true;
    this.tries = 0;
    this.serial += 1;
    VantorelRouteStep.After(this, n"open pin", 0.5);
  }

  public func DropPin(pin: NewMappinID) {
    if this.waitingPin && this.pin.value == pin.value {
      this.waitingPin = false;
    }
    let mappins = GameInstance.GetMappinSystem(this.Game());
    let tracked = mappins.GetTrackedMappin();
    if IsDefined(tracked) && tracked.GetNewMappinID().value == pin.value {
      mappins.UntrackMappin();
    }
  }

  public func Step(step: CName, serial: Int32) {
    if serial != this.serial {
      return;
    }
    switch step {
      case n"open place":
        if IsDefined(this.place) {
          this.OpenMap(this.place.pos);
        }
        break;
      case n"open pin":
        this.TryPin();
        break;
      case n"pin timeout":
        if this.waitingPin {
          this.waitingPin = false;
          this.CloseMap();
          VantorelWorldLog("route: no controller of pin " + VantorelMap.IdText(this.pin) + " within 5 s");
        }
        break;
    }
  }

  // Made or updated on the open map: the target's controller tracks its pin.
  public func OnController(map: ref<WorldMapMenuGameController>, controller: ref<BaseWorldMapMappinController>) {
    let mappin = controller.GetMappin();
    if !IsDefined(map) || !IsDefined(mappin) {
      return;
    }
    let id = mappin.GetNewMappinID();
    if IsDefined(this.place) && this.place.pin.value == id.value {
      this.Track(map, controller);
      VantorelWorldLog("route to " + this.place.name);
      this.place = null;
      this.CloseMap();
      return;
    }
    if this.waitingPin && this.pin.value == id.value {
      this.Track(map, controller);
      this.waitingPin = false;
      this.CloseMap();
    }
  }

  // The map cannot open over a focused page or without a living player: tried again each second.
  private func TryPin() {
    if !this.waitingPin {
      return;
    }
    let player = GetPlayer(this.Game());
    if VantorelUI_IsFocused() || !IsDefined(player) || player.IsDead() {
      if this.tries < 60 {
        this.tries += 1;
        VantorelRouteStep.After(this, n"open pin", 1.0);
      } else {
        this.waitingPin = false;
      }
      return;
    }
    this.OpenMap(this.pinPosition);
    VantorelRouteStep.After(this, n"pin timeout", 5.0);
  }

  private func Track(map: ref<WorldMapMenuGameController>, controller: ref<BaseWorldMapMappinController>) {
    map.UntrackCustomPositionMappin();
    map.TrackMappin(controller);
    map.PlaySound(n"MapPin", n"OnEnable");
  }

  private func OpenMap(position: Vector4) {
    let data = new MapMenuUserData();
    data.moveTo = Vector4.Vector4To3(position);
    let start = new StartHubMenuEvent();
    start.SetStartMenu(n"world_map", n"", data);
    GameInstance.GetUISystem(this.Game()).QueueEvent(start);
  }

  private func CloseMap() {
    GameInstance.GetUISystem(this.Game()).QueueEvent(new ForceCloseHubMenuEvent());
  }

  private func Game() -> GameInstance {
    return this.system.GetGameInstance();
  }

  public func Serial() -> Int32 {
    return this.serial;
  }
}

public class VantorelRouteStep extends DelayCallback {
  private let route: wref<VantorelPlacesRoute>;
  private let step: CName;
  private let serial: Int32;

  public static func After(route: ref<VantorelPlacesRoute>, step: CName, seconds: Float) {
    let timer = new VantorelRouteStep();
    timer.route = route;
    timer.step = step;
    timer.serial = route.Serial();
    GameInstance.GetDelaySystem(GetGameInstance()).DelayCallback(timer, seconds, false);
  }

  public func Call() {
    if IsDefined(this.route) {
      this.route.Step(this.step, this.serial);
    }
  }
}
