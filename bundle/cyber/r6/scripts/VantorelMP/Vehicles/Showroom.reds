module Vantorel.Vehicles

import Vantorel.Camera.VantorelThirdPersonSystem
import Vantorel.Rp.VantorelRpScreen
import Vantorel.Rp.VantorelRpSystem
import Vantorel.WebUI.*
import Vantorel.World.VantorelNumbers
import Vantorel.World.VantorelTeleport

// The dealer's showroom: the player held at the camera point, the preview car turning on the
// podium, the web or ink dealer menu, and the paint of cars.
public class VantorelShowroom {
  private let system: wref<VantorelVehicleSystem>;
  private let log: ref<VantorelCarLog>;
  // The dealership's points from the server; without them the player's own place is the camera.
  private let cameraPoint: Vector4;
  private let carPoint: Vector4;
  private let pointsSet: Bool;
  private let inside: Bool;
  private let webOpen: Bool;
  private let ink: ref<VantorelDealerMenu>;
  private let preview: ref<VantorelShowroomPreview>;
  // Bumped on every entry and exit, so that the ticker of an earlier visit stops.
  private let visit: Int32;
  private let returnPoint: Vector4;
  private let moved: Bool;
  private let paintPending: Bool;
  private let paintAt: Float;
  private let testDrive: Bool;
  private let testDriveFrom: Vector4;

  public static func Create(system: ref<VantorelVehicleSystem>) -> ref<VantorelShowroom> {
    let showroom = new VantorelShowroom();
    showroom.system = system;
    showroom.log = new VantorelCarLog();
    return showroom;
  }

  private func Drop(event: String) {
    this.log.Line("dealer: dropped a bad " + event);
  }

  // "VEH|SHOW|cx|cy|cz|kx|ky|kz|set" split at "|": the camera point, the car point, and whether
  // the dealership has them.
  public func SetPoints(fields: array<String>) {
    if ArraySize(fields) < 9 {
      return;
    }
    let i = 2;
    while i < 8 {
      if !VantorelNumbers.IsNumber(fields[i]) {
        return;
      }
      i += 1;
    }
    this.cameraPoint = new Vector4(StringToFloat(fields[2]), StringToFloat(fields[3]), StringToFloat(fields[4]), 1.0);
    this.carPoint = new Vector4(StringToFloat(fields[5]), StringToFloat(fields[6]), StringToFloat(fields[7]), 1.0);
    this.pointsSet = Equals(fields[8], "1");
  }

  // "VEH|MENU|dealer": enter the showroom and open the dealer menu.
  public func Enter() {
    let system = this.system;
    let player = IsDefined(system) ? GetPlayer(system.GetGameInstance()) : null;
    if this.inside || this.IsMenuOpen() || !IsDefined(player) {
      return;
    }
    let game = system.GetGameInstance();
    VantorelThirdPersonSystem.ForceFirst(game, "showroom");
    let at = player.GetWorldPosition();
    this.returnPoint = at;
    let camera = this.cameraPoint;
    let car = this.carPoint;
    if !this.pointsSet {
      let forward = Quaternion.GetForward(player.GetWorldOrientation());
      camera = at;
      car = new Vector4(at.X + 6.0 * forward.X, at.Y + 6.0 * forward.Y, at.Z, 1.0);
    }
    this.preview = VantorelShowroomPreview.Create(camera, car);
    this.Restrict(player, true);
    this.moved = this.pointsSet;
    if this.pointsSet {
      VantorelTeleport.Go(game, camera, VantorelShowroomPreview.Facing(camera, car));
    }
    this.inside = true;
    this.visit += 1;
    this.OpenMenu();
    VantorelShowroomTick.Next(this, this.visit);
  }

  public func IsInside() -> Bool {
    return this.inside;
  }

  // The dealer (web or ink) is open.
  public func IsMenuOpen() -> Bool {
    return this.webOpen || IsDefined(this.ink);
  }

  public func OnWeb(event: String, payload: String) {
    if !this.webOpen {
      return;
    }
    let fields = StrSplit(payload, "|");
    switch event {
      case "dealer:select":
        this.OnSelect(fields);
        return;
      case "dealer:hold":
        this.OnHold(payload);
        return;
      case "dealer:turn":
        let degrees: Float;
        if VantorelDealerChecks.Degrees(payload, degrees) {
          this.Turn(degrees * 0.6);
          return;
        }
        break;
      case "dealer:zoom":
        if Equals(payload, "1") || Equals(payload, "-1") {
          this.Zoom(Equals(payload, "1") ? 0.6 : -0.6);
          return;
        }
        break;
      case "dealer:test":
        if VantorelCarChecks.IsName(payload) {
          this.TestDrive(payload);
          return;
        }
        break;
      case "dealer:buy":
        if ArraySize(fields) >= 2 && VantorelCarChecks.IsName(fields[0]) && VantorelDealerChecks.IsPurse(fields[1])
            && VantorelDealerChecks.IsColorChoice(ArraySize(fields) > 2 ? fields[2] : "") {
          this.Buy(fields[0], fields[1], ArraySize(fields) > 2 ? fields[2] : "");
          return;
        }
        break;
      case "dealer:close":
        this.CloseWeb();
        this.Leave();
        return;
    }
    this.Drop(event);
  }

  // After each car list: the dealer's wallet shown again.
  public func OnWallet() {
    if this.webOpen {
      VantorelUI_Emit("dealer:wallet", VantorelDealerWeb.Wallet(this.system));
    }
  }

  // The owned-car system's 0.3 s tick: the paint queue.
  public func OnTick(now: Float) {
    if !this.paintPending || now < this.paintAt {
      return;
    }
    let car = this.preview.Car(this.GetGame());
    if !EntityID.IsDefined(this.preview.id) {
      this.paintPending = false;
    } else if IsDefined(car) {
      this.paintPending = false;
      VantorelCarPaint.Apply(car, this.preview.color);
    }
  }

  // True and the point when the player left the showroom for a test drive: the drive returns
  // there. Answers once per drive.
  public func TestDriveReturn(out position: Vector4) -> Bool {
    if !this.testDrive {
      return false;
    }
    this.testDrive = false;
    position = this.testDriveFrom;
    return true;
  }

  public func Paint(vehicle: ref<VehicleObject>, color: String) -> Bool {
    return VantorelCarPaint.Apply(vehicle, color);
  }

  // The model (and colour) of the preview: another record replaces the car and forgets its
  // colour; another colour is painted a little later, when the new car stands.
  public func Choose(record: String, color: String) {
    if !this.inside {
      return;
    }
    let game = this.GetGame();
    // Paint cannot be taken off: the factory colour comes back with a new car.
    let unpainted = StrLen(color) == 0 && StrLen(this.preview.color) > 0;
    if !Equals(record, this.preview.record) || unpainted {
      this.preview.Replace(game, record);
    }
    if !Equals(color, this.preview.color) {
      this.preview.color = color;
      this.paintPending = true;
      this.paintAt = this.system.Now() + 0.8;
    }
  }

  public func Hold(held: Bool) {
    if !this.inside {
      return;
    }
    this.preview.held = held;
  }

  public func Turn(degrees: Float) {
    if !this.inside {
      return;
    }
    this.preview.Turn(degrees);
  }

  // Positive: farther from the camera.
  public func Zoom(metres: Float) {
    if !this.inside {
      return;
    }
    this.preview.distance = ClampF(this.preview.distance + metres, 4.0, 10.0);
  }

  // The ticker's step: the preview turns unless the player holds it, and is put in its place.
  public func Step(visit: Int32) -> Bool {
    if !this.inside || visit != this.visit {
      return false;
    }
    if !this.preview.held {
      this.preview.Turn(0.35);
    }
    this.preview.Place(this.GetGame());
    return true;
  }

  public func TestDrive(record: String) {
    this.CloseMenus();
    this.testDrive = true;
    this.testDriveFrom = this.returnPoint;
    this.Leave();
    this.system.Send("/testdrive " + record);
  }

  // The colour goes with the purchase only for a model that takes paint.
  public func Buy(record: String, purse: String, color: String) {
    this.CloseMenus();
    this.Leave();
    let command = "/buycar " + record + " " + purse;
    if StrLen(color) > 0 && VantorelCarRecord.CanRepaint(TDBID.Create(record)) {
      command += " " + color;
    }
    this.system.Send(command);
  }

  // The preview gone, the player free and back where the visit began.
  public func Leave() {
    if !this.inside {
      return;
    }
    let game = this.GetGame();
    this.inside = false;
    this.visit += 1;
    this.paintPending = false;
    this.ink = null;
    this.preview.Remove(game);
    let player = GetPlayer(game);
    if IsDefined(player) {
      this.Restrict(player, false);
      if this.moved {
        let facing: EulerAngles;
        facing.Yaw = VantorelRpScreen.Yaw(player);
        VantorelTeleport.Go(game, this.returnPoint, facing);
      }
    }
    this.moved = false;
  }

  public func Catalog() -> array<ref<VantorelDealerCar>> {
    return this.system.GetCatalog();
  }

  public func Wallet(out cash: Int64, out bank: Int64) {
    let rp = VantorelRpSystem.Get(this.GetGame());
    cash = IsDefined(rp) ? rp.GetCash() : Cast<Int64>(0);
    bank = IsDefined(rp) ? rp.GetBank() : Cast<Int64>(0);
  }

  // The ink dealer left the screen by the game's own steps: the visit ends.
  public func OnInkClosed(menu: ref<VantorelDealerMenu>) {
    if this.ink == menu {
      this.ink = null;
      this.Leave();
    }
  }

  public func InkMenu() -> ref<VantorelDealerMenu> {
    return this.ink;
  }

  public func GetPreview() -> ref<VantorelShowroomPreview> {
    return this.preview;
  }

  private func OpenMenu() {
    if VantorelUI_IsReady() {
      this.webOpen = true;
      VantorelUI_Emit("dealer:open", VantorelDealerWeb.Open(this.system));
      VantorelUI_SetFocus(true);
      return;
    }
    this.ink = VantorelDealerMenu.Open(this);
  }

  private func CloseMenus() {
    this.CloseWeb();
    if IsDefined(this.ink) {
      let ink = this.ink;
      this.ink = null;
      ink.Close();
    }
  }

  private func CloseWeb() {
    if !this.webOpen {
      return;
    }
    this.webOpen = false;
    VantorelUI_Emit("dealer:close", "{}");
    VantorelUI_SetFocus(false);
  }

  private func OnSelect(fields: array<String>) {
    let color = ArraySize(fields) > 1 ? fields[1] : "";
    if !VantorelCarChecks.IsName(fields[0]) || !VantorelDealerChecks.IsColorChoice(color) {
      this.Drop("dealer:select");
      return;
    }
    this.Choose(fields[0], color);
  }

  private func OnHold(payload: String) {
    if !Equals(payload, "1") && !Equals(payload, "0") {
      this.Drop("dealer:hold");
      return;
    }
    this.Hold(Equals(payload, "1"));
  }

  private func Restrict(player: ref<PlayerPuppet>, on: Bool) {
    let effects = GameInstance.GetStatusEffectSystem(player.GetGame());
    let id = player.GetEntityID();
    for restriction in [t"GameplayRestriction.NoMovement", t"GameplayRestriction.NoCombat"] {
      if on {
        effects.ApplyStatusEffect(id, restriction);
      } else {
        effects.RemoveStatusEffect(id, restriction);
      }
    }
  }

  public func GetGame() -> GameInstance {
    return this.system.GetGameInstance();
  }
}

// The ticker of the showroom: every 0.033 s while the visit lasts.
public class VantorelShowroomTick extends DelayCallback {
  public let showroom: wref<VantorelShowroom>;
  public let visit: Int32;

  public static func Next(showroom: ref<VantorelShowroom>, visit: Int32) {
    let tick = new VantorelShowroomTick();
    tick.showroom = showroom;
    tick.visit = visit;
    GameInstance.GetDelaySystem(showroom.GetGame()).DelayCallback(tick, 0.033, false);
  }

  public func Call() {
    let showroom = this.showroom;
    if IsDefined(showroom) && showroom.Step(this.visit) {
      VantorelShowroomTick.Next(showroom, this.visit);
    }
  }
}
