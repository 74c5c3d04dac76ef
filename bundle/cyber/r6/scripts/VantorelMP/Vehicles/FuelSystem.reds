module Vantorel.Vehicles

import Vantorel.Characters.VantorelCharacterSystem
import Vantorel.Jobs.VantorelJobHint
import Vantorel.Network.Managers.*
import Vantorel.Rp.VantorelRpSystem
import Vantorel.WebUI.*

// Fuel: the last known level of each world vehicle, the engine of an empty car the player drives,
// the E hint at a station and the station's window on the fuel page.
public class VantorelFuelSystem extends ScriptableSystem {
  private let levels: ref<VantorelFuelLevels>;
  private let stations: array<ref<VantorelFuelStation>>;
  private let engine: ref<VantorelFuelEngine>;
  // The station E would ask at; null for none.
  private let target: ref<VantorelFuelStation>;
  // The open window; null while none is open.
  private let menu: ref<VantorelFuelMenu>;
  private let lastRequest: Float;
  private let hint: ref<VantorelJobHint>;
  private let ticking: Bool;
  private let log: ref<VantorelCarLog>;

  public static func Get(game: GameInstance) -> ref<VantorelFuelSystem> {
    return GameInstance.GetScriptableSystemsContainer(game).Get(n"Vantorel.Vehicles.VantorelFuelSystem") as VantorelFuelSystem;
  }

  private func OnAttach() {
    this.levels = new VantorelFuelLevels();
    this.engine = VantorelFuelEngine.Create();
    this.hint = VantorelJobHint.CreateKey(this.Key());
    this.lastRequest = -1.0;
    this.log = new VantorelCarLog();
  }

  // The session starts with the player: the tick and the key from then on.
  private func OnPlayerAttach(request: ref<PlayerAttachRequest>) {
    if !VantorelMP_IsActive() {
      return;
    }
    GameInstance.GetCallbackSystem(this.GetGameInstance()).RegisterCallback(n"Input/Key", this, n"OnKey");
    if !this.ticking {
      this.ticking = true;
      this.ArmTick();
    }
  }

  public func Key() -> String {
    return "E";
  }

  // A text of this system that the owned-car system routes here.
  public func OnPacket(text: String) {
    let fields = StrSplit(text, "|");
    if StrBeginsWith(text, "VEH|FUEL|") && ArraySize(fields) >= 6 {
      let level = new VantorelFuelLevel();
      level.netId = fields[2];
      level.percent = StringToFloat(fields[3]);
      level.tank = StringToFloat(fields[4]);
      level.price = VantorelRpSystem.ParseMoney(fields[5]);
      this.levels.Keep(level);
      return;
    }
    if StrBeginsWith(text, "VEH|STATIONS|") {
      this.stations = VantorelFuelStations.Parse(text);
      this.target = null;
      return;
    }
    if StrBeginsWith(text, "VEH|FUELMENU|") {
      this.OnMenu(text);
      return;
    }
    if StrBeginsWith(text, "VEH|FUELDONE|") && ArraySize(fields) >= 6 {
      this.OnDone(fields);
      return;
    }
    if StrBeginsWith(text, "VEH|NOTE|") {
      this.OnNote(StrMid(text, 9, StrLen(text) - 9));
    }
  }

  // A page command of this system's group: the whole event name and the payload.
  public func OnWeb(event: String, payload: String) {
    if Equals(event, "fuel:close") {
      this.Close(false);
      return;
    }
    if !Equals(event, "fuel:buy") {
      return;
    }
    let command = IsDefined(this.menu) ? this.menu.BuyCommand(payload) : "";
    if StrLen(command) == 0 {
      this.log.Line("fuel purchase the window does not offer dropped");
      return;
    }
    this.Cars().Send(command);
  }

  // The last known fuel level of the world vehicle in percent; -1 when unknown or endless.
  public func PercentOf(netId: String) -> Float {
    return this.levels.PercentOf(netId);
  }

  // The station's window is open.
  public func IsOpen() -> Bool {
    return IsDefined(this.menu);
  }

  private func OnMenu(text: String) {
    let menu = VantorelFuelMenu.Parse(text, this.Cars());
    if !IsDefined(menu) {
      return;
    }
    if !VantorelUI_IsReady() {
      this.Cars().Notify("Заправка: команда /refuel литры или /refuel full, в конце cash или bank", 6.0);
      return;
    }
    this.menu = menu;
    this.HideHint();
    VantorelUI_Emit("fuel:open", menu.json);
    VantorelUI_SetFocus(true);
  }

  private func OnDone(fields: array<String>) {
    let level = this.levels.Find(fields[2]);
    if IsDefined(level) {
      level.percent = StringToFloat(fields[3]);
    }
    if IsDefined(this.menu) {
      VantorelUI_Emit("fuel:done", VantorelFuelMenu.DoneJson(fields, this.GetGameInstance()));
    }
  }

  private func OnNote(text: String) {
    if StrLen(text) == 0 {
      return;
    }
    if IsDefined(this.menu) {
      VantorelUI_Emit("fuel:msg", VantorelFuelMenu.MessageJson(text));
    } else {
      this.Cars().Notify(text, 4.0);
    }
  }

  // The page closed the window itself unless it is to be told.
  private func Close(tellPage: Bool) {
    if !IsDefined(this.menu) {
      return;
    }
    this.menu = null;
    if tellPage {
      VantorelUI_Emit("fuel:close", "{}");
    }
    VantorelUI_SetFocus(false);
  }

  public func Tick() {
    this.ArmTick();
    let game = this.GetGameInstance();
    let characters = VantorelCharacterSystem.Get(game);
    let world = VantorelWorldVehicles.Get(game);
    let player = GetPlayer(game);
    if !IsDefined(characters) || !characters.IsPlaying() || !IsDefined(world) || !IsDefined(player) {
      // A window outlives no character.
      this.Close(true);
      this.SetTarget(null);
      return;
    }
    if IsDefined(GetMountedVehicle(player)) || StrLen(world.SeatedNetId()) > 0 {
      this.SetTarget(this.DriverTick(world));
      return;
    }
    this.engine.Reset();
    let station = VantorelFuelStations.Containing(this.stations, player.GetWorldPosition());
    let keyed = IsDefined(station) ? world.NearestKeyed(station.position, station.radius + 6.0) : null;
    this.SetTarget(IsDefined(keyed) ? station : null);
  }

  // The driver of a car of a known level: the engine rule, and the station holding the car.
  private func DriverTick(world: ref<VantorelWorldVehicles>) -> ref<VantorelFuelStation> {
    if !world.Driving() {
      return null;
    }
    let car = world.Find(world.SeatedNetId());
    let vehicle = IsDefined(car) ? world.Loaded(car) : null;
    let level = IsDefined(car) ? this.levels.Find(car.netId) : null;
    if !IsDefined(vehicle) || !IsDefined(level) || level.percent < 0.0 {
      return null;
    }
    this.engine.Run(vehicle, level.percent, this.Cars().Now());
    return VantorelFuelStations.Containing(this.stations, vehicle.GetWorldPosition());
  }

  private func SetTarget(station: ref<VantorelFuelStation>) {
    this.target = station;
    if !IsDefined(station) || IsDefined(this.menu) {
      this.HideHint();
      return;
    }
    if !this.hint.IsOn() || !Equals(this.hint.Caption(), station.name) {
      this.hint.Show("Заправить машину", station.name);
    }
  }

  // E released with the hint on asks the station for its window.
  protected cb func OnKey(evt: ref<KeyInputEvent>) -> Bool {
    if !Equals(evt.GetAction(), EInputAction.IACT_Release) || !Equals(evt.GetKey(), EInputKey.IK_E) || !this.hint.IsOn() {
      return false;
    }
    let game = this.GetGameInstance();
    let characters = VantorelCharacterSystem.Get(game);
    let rp = VantorelRpSystem.Get(game);
    if IsDefined(this.menu) || VantorelUI_IsFocused() || !IsDefined(characters) || !characters.IsPlaying() || (IsDefined(rp) && rp.IsChatOpen()) {
      return false;
    }
    let now = this.Cars().Now();
    if this.lastRequest >= 0.0 && now - this.lastRequest < 0.7 {
      return false;
    }
    this.lastRequest = now;
    this.Cars().Send("/fuel");
    return false;
  }

  // A hint that is off is left alone.
  private func HideHint() {
    if this.hint.IsOn() {
      this.hint.Hide();
    }
  }

  private func Cars() -> ref<VantorelVehicleSystem> {
    return VantorelVehicleSystem.Get(this.GetGameInstance());
  }

  private func ArmTick() {
    let tick = new VantorelFuelTick();
    tick.system = this;
    GameInstance.GetDelaySystem(this.GetGameInstance()).DelayCallback(tick, 0.3, false);
  }
}

// The fuel tick, every 0.3 s of the session.
public class VantorelFuelTick extends DelayCallback {
  public let system: wref<VantorelFuelSystem>;

  public func Call() {
    if IsDefined(this.system) {
      this.system.Tick();
    }
  }
}
