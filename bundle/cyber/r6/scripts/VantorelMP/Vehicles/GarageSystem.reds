module Vantorel.Vehicles

import Vantorel.Characters.VantorelCharacterSystem
import Vantorel.Jobs.VantorelJobHint
import Vantorel.Network.Managers.*
import Vantorel.Rp.VantorelRpSystem
import Vantorel.WebUI.*

// Garages and the city car parks: the points and their pins, the E hint at a point, the list of
// the cars kept there in the page menu, and the seat in a car just taken out.
public class VantorelGarageSystem extends ScriptableSystem {
  private let points: array<ref<VantorelGaragePoint>>;
  // The nearest usable point; null for none.
  private let target: ref<VantorelGaragePoint>;
  // E would put the driven car back.
  private let putBack: Bool;
  // The open list; null while none is open.
  private let list: ref<VantorelGarageList>;
  // The car just taken out, to sit in until `enterUntil`; "" for none.
  private let enterNetId: String;
  private let enterUntil: Float;
  private let lastRequest: Float;
  private let hint: ref<VantorelJobHint>;
  private let ticking: Bool;
  private let log: ref<VantorelCarLog>;

  public static func Get(game: GameInstance) -> ref<VantorelGarageSystem> {
    return GameInstance.GetScriptableSystemsContainer(game).Get(n"Vantorel.Vehicles.VantorelGarageSystem") as VantorelGarageSystem;
  }

  private func OnAttach() {
    this.hint = VantorelJobHint.CreateKey("E");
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

  // A text of this system that the owned-car system routes here.
  public func OnPacket(text: String) {
    if StrBeginsWith(text, "VEH|GARAGES") {
      this.OnPoints(text);
    } else {
      if StrBeginsWith(text, "VEH|GARAGE|") {
        this.OnList(text);
      } else {
        if StrBeginsWith(text, "VEH|DRIVE|") {
          this.enterNetId = StrMid(text, 10, StrLen(text) - 10);
          this.enterUntil = this.Cars().Now() + 8.0;
        }
      }
    }
  }

  // A page command of this system's group: the whole event name and the payload.
  public func OnWeb(event: String, payload: String) {
    if Equals(event, "garage:close") {
      this.Close(false);
      return;
    }
    if Equals(event, "garage:pick") {
      this.Pick(payload);
    }
  }

  // Its list is open.
  public func IsOpen() -> Bool {
    return IsDefined(this.list);
  }

  // "VEH|GARAGES~…": the old pins go, the points are replaced.
  private func OnPoints(text: String) {
    let game = this.GetGameInstance();
    for point in this.points {
      VantorelGaragePoints.Unpin(game, point);
    }
    this.points = VantorelGaragePoints.Parse(text);
    for point in this.points {
      VantorelGaragePoints.Pin(game, point);
    }
    this.target = null;
  }

  // "VEH|GARAGE|…": the list in the page menu.
  private func OnList(text: String) {
    let list = VantorelGarageList.Parse(text, this.Cars());
    if !IsDefined(list) {
      return;
    }
    if !VantorelUI_IsReady() {
      this.Cars().Notify("Список гаража открывается на странице интерфейса, сейчас она недоступна", 4.0);
      return;
    }
    this.list = list;
    this.HideHint();
    VantorelUI_Emit("menu:open", list.OpenJson());
    VantorelUI_SetFocus(true);
  }

  // A row takes that car out; the row past the cars of a paid list switches the purse.
  private func Pick(payload: String) {
    let list = this.list;
    if !IsDefined(list) {
      return;
    }
    let index = VantorelCarChecks.Index(payload);
    let rows = ArraySize(list.rows);
    if index >= 0 && index < rows {
      let row = list.rows[index];
      if !VantorelCarChecks.IsName(list.id) || !VantorelCarChecks.IsName(row.uid) {
        this.log.Line("garage pick of an unusable point or car dropped");
        return;
      }
      this.Cars().Send("/garage_take " + list.id + " " + row.uid + " " + list.pay);
      this.Close(true);
      return;
    }
    if index == rows && list.paid {
      list.TogglePay();
      VantorelUI_Emit("menu:items", list.ItemsJson());
      return;
    }
    this.log.Line("garage pick outside the list dropped");
  }

  // The page closed the menu itself unless it is to be told.
  private func Close(tellPage: Bool) {
    if !IsDefined(this.list) {
      return;
    }
    this.list = null;
    if tellPage {
      VantorelUI_Emit("menu:close", "{\"owner\":\"garage\"}");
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
      // A list outlives no character.
      this.Close(true);
      this.SetTarget(null, false);
      return;
    }
    if IsDefined(GetMountedVehicle(player)) || StrLen(world.SeatedNetId()) > 0 {
      this.enterNetId = "";
      this.SetTarget(this.DrivenCarTarget(world), true);
      return;
    }
    this.SetTarget(VantorelGaragePoints.Nearest(this.points, player.GetWorldPosition(), 0.0), false);
    this.EnterTakenCar(world);
  }

  // Driving an owned car the player holds a key to: a point within its radius + 2 m of the car.
  private func DrivenCarTarget(world: ref<VantorelWorldVehicles>) -> ref<VantorelGaragePoint> {
    if !world.Driving() {
      return null;
    }
    let car = world.Find(world.SeatedNetId());
    if !IsDefined(car) || !Equals(car.kind, "owned") || !car.HasKey() {
      return null;
    }
    let vehicle = world.Loaded(car);
    return IsDefined(vehicle) ? VantorelGaragePoints.Nearest(this.points, vehicle.GetWorldPosition(), 2.0) : null;
  }

  private func EnterTakenCar(world: ref<VantorelWorldVehicles>) {
    if StrLen(this.enterNetId) == 0 {
      return;
    }
    if this.Cars().Now() > this.enterUntil || world.MountInto(this.enterNetId, VantorelDriverSeat()) {
      this.enterNetId = "";
    }
  }

  private func SetTarget(point: ref<VantorelGaragePoint>, putBack: Bool) {
    this.target = point;
    this.putBack = IsDefined(point) && putBack;
    if !IsDefined(point) || IsDefined(this.list) || this.HintTaken() {
      this.HideHint();
      return;
    }
    let title = point.lot ? (this.putBack ? "Оставить машину на стоянке" : "Городская стоянка") : (this.putBack ? "Поставить машину в гараж" : "Гараж");
    let caption = point.lot ? "Машины без гаража" : point.name;
    if !this.hint.IsOn() || !Equals(this.hint.Title(), title) || !Equals(this.hint.Caption(), caption) {
      this.hint.Show(title, caption);
    }
  }

  // Another hint holds the screen.
  private func HintTaken() -> Bool {
    let rp = VantorelRpSystem.Get(this.GetGameInstance());
    return IsDefined(rp) && rp.HintTaken(this.hint);
  }

  // E released at a point: put the driven car back or ask for the list.
  protected cb func OnKey(evt: ref<KeyInputEvent>) -> Bool {
    if !Equals(evt.GetAction(), EInputAction.IACT_Release) || !Equals(evt.GetKey(), EInputKey.IK_E) || !IsDefined(this.target) {
      return false;
    }
    let game = this.GetGameInstance();
    let characters = VantorelCharacterSystem.Get(game);
    let rp = VantorelRpSystem.Get(game);
    let fuel = VantorelFuelSystem.Get(game);
    if IsDefined(this.list) || VantorelUI_IsFocused() || !IsDefined(characters) || !characters.IsPlaying() || (IsDefined(rp) && rp.IsChatOpen())
        || this.HintTaken() || (IsDefined(fuel) && fuel.IsOpen()) {
      return false;
    }
    let now = this.Cars().Now();
    if this.lastRequest >= 0.0 && now - this.lastRequest < 0.7 {
      return false;
    }
    if !VantorelCarChecks.IsName(this.target.id) {
      this.log.Line("garage point of an unusable id ignored");
      return false;
    }
    this.lastRequest = now;
    this.Cars().Send((this.putBack ? "/garage_put " : "/garage_open ") + this.target.id);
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
    let tick = new VantorelGarageTick();
    tick.system = this;
    GameInstance.GetDelaySystem(this.GetGameInstance()).DelayCallback(tick, 0.3, false);
  }
}

// The garages' tick, every 0.3 s of the session.
public class VantorelGarageTick extends DelayCallback {
  public let system: wref<VantorelGarageSystem>;

  public func Call() {
    if IsDefined(this.system) {
      this.system.Tick();
    }
  }
}
