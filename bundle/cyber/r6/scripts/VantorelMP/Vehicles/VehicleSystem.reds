module Vantorel.Vehicles

import Vantorel.Characters.VantorelCharacterSystem
import Vantorel.Inventory.VantorelInventoryPage
import Vantorel.Rp.VantorelRpSystem
import Vantorel.World.VantorelGarage
import VantorelHUD.VantorelAmount

// The player's cars and the dealer's catalog as the server lists them, the car texts routed to
// their systems, the test drive, the impound and tow menus and the dealership.
public class VantorelVehicleSystem extends ScriptableSystem {
  private let cars: array<ref<VantorelOwnedCar>>;
  private let catalog: array<ref<VantorelDealerCar>>;
  // The dealer's showroom with its preview car and menus.
  public let showroom: ref<VantorelShowroom>;
  // The optics hub's garage page while it is drawn; redrawn with every list.
  public let garageApp: ref<VantorelGarageApp>;
  private let testDrive: ref<VantorelTestDrive>;
  private let impound: ref<VantorelImpoundPopup>;
  private let tow: ref<VantorelTowPopup>;
  private let dealerHint: ref<VantorelDealerHint>;
  // The vehicle last chosen in the game's own list of the player's vehicles.
  public let activeRecord: TweakDBID;
  private let ticking: Bool;
  // When the summon refusal last showed; -1 never.
  private let refusedAt: Float;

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
    this.testDrive = new VantorelTestDrive();
    this.dealerHint = VantorelDealerHint.Create();
    this.refusedAt = -1.0;
  }

  private func OnPlayerAttach(request: ref<PlayerAttachRequest>) {
    if VantorelMP_IsActive() {
      GameInstance.GetCallbackSystem(this.GetGameInstance()).RegisterCallback(n"Input/Key", this, n"OnKey");
    }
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
    VantorelCarPackets.Take(this, StrSplit(text, "|"));
    return true;
  }

  // LIST: the list replaced, cars no longer listed forgotten.
  private func OnList(text: String) {
    let cars: array<ref<VantorelOwnedCar>>;
    for record in StrSplit(text, "~") {
      let fields = StrSplit(record, "|");
      if ArraySize(fields) < 6 || !VantorelInventoryPage.Digits(fields[0]) {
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
    this.showroom.OnWallet();
    if IsDefined(this.garageApp) {
      this.garageApp.Redraw();
    }
    if IsDefined(this.impound) {
      this.impound.Redraw();
    }
    this.EmptyGameList();
    this.StartTick();
  }

  // SPAWN: the car was brought out; one the list lacks becomes the player's own.
  public func OnSpawn(uid: Int32, record: String, plate: String, color: String) {
    let car = this.FindCar(uid);
    if !IsDefined(car) {
      car = new VantorelOwnedCar();
      car.uid = uid;
      car.record = record;
      car.plate = plate;
      car.color = color;
      car.own = true;
      ArrayPush(this.cars, car);
    }
    car.state = "out";
    GameInstance.GetAudioSystem(this.GetGameInstance()).Play(n"ui_jingle_car_call");
    this.Notify(this.CarName(car.record) + "  " + car.plate + " рядом", 4.0);
    if IsDefined(this.garageApp) {
      this.garageApp.Redraw();
    }
    this.EmptyGameList();
    this.StartTick();
  }

  // The server's cars are world vehicles: the game's own list of the player's vehicles stays
  // empty, so that the game calls none of them.
  private func EmptyGameList() {
    let garage = VantorelGarage.Get(this.GetGameInstance());
    let none: array<String>;
    if IsDefined(garage) {
      garage.SetOwned(none);
    }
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

  // What the database tells of the model, one fact a line; "Нет данных" when it tells nothing.
  public func Stats(record: String) -> String {
    return VantorelCarTexts.Stats(TDBID.Create(record));
  }

  public func StateName(state: String) -> String {
    return VantorelCarTexts.StateName(state);
  }

  // The old garage buttons of the optics hub: cars are no longer called.
  public func Call(uid: Int32) {
    this.Notify(VantorelCarTexts.NoCall(), 5.0);
  }

  public func Store(uid: Int32) {
    this.Notify("Подъедьте к маркеру гаража или городской стоянки и нажмите E", 5.0);
  }

  public func ToggleLock(uid: Int32) {
    this.Send("/lockcar " + IntToString(uid));
  }

  // The game's own summoning answers with the no-call text, at most once per 5 s.
  public func RefuseSummon() {
    let now = this.Now();
    if this.refusedAt >= 0.0 && now - this.refusedAt < 5.0 {
      return;
    }
    this.refusedAt = now;
    this.Notify(VantorelCarTexts.NoCall(), 5.0);
  }

  // "dealer", "impound" or "tow" (data: uid|plate|record). Nothing opens while a vehicle menu or
  // the dealer is open or before the popup layer can show it.
  public func OpenMenu(mode: String, data: String) {
    if this.IsMenuOpen() || !this.PopupsReady() {
      return;
    }
    this.dealerHint.Hide();
    if Equals(mode, "dealer") {
      this.showroom.Enter();
      return;
    }
    if Equals(mode, "impound") {
      this.impound = VantorelImpoundPopup.Open(this);
      return;
    }
    if Equals(mode, "tow") {
      this.tow = VantorelTowPopup.Open(this, data);
    }
  }

  public func PopupsReady() -> Bool {
    let popups = CustomPopupManager.Get(this.GetGameInstance());
    return IsDefined(popups) && popups.IsInitialized();
  }

  // The impound and tow popups close.
  public func CloseMenus() {
    if IsDefined(this.impound) {
      this.impound.Dismiss();
    }
    if IsDefined(this.tow) {
      this.tow.Dismiss();
    }
    this.impound = null;
    this.tow = null;
  }

  // The popups left the screen.
  public func ImpoundClosed() {
    this.impound = null;
  }

  public func TowClosed() {
    this.tow = null;
  }

  public func StartTestDrive(record: String, seconds: Int32, netId: String) {
    if this.testDrive.Start(this, record, seconds, netId) {
      this.CloseMenus();
      this.StartTick();
    }
  }

  // The first tick comes 0.3 s after the first text that needs it; then the tick keeps itself.
  public func StartTick() {
    if this.ticking {
      return;
    }
    this.ticking = true;
    VantorelCarTick.Arm(this);
  }

  public func Tick() {
    let game = this.GetGameInstance();
    let characters = VantorelCharacterSystem.Get(game);
    if !IsDefined(characters) || !characters.IsPlaying() || !IsDefined(GetPlayer(game)) {
      this.dealerHint.Hide();
      return;
    }
    let now = this.Now();
    this.testDrive.Tick(this, now);
    this.showroom.OnTick(now);
    this.dealerHint.Update(this, !this.IsMenuOpen() && !this.IsInShowroom());
  }

  // F released at a dealership asks the server for the dealer.
  protected cb func OnKey(evt: ref<KeyInputEvent>) -> Bool {
    if !Equals(evt.GetAction(), EInputAction.IACT_Release) || !Equals(evt.GetKey(), EInputKey.IK_F) || !this.dealerHint.IsOn() {
      return false;
    }
    let game = this.GetGameInstance();
    let characters = VantorelCharacterSystem.Get(game);
    let rp = VantorelRpSystem.Get(game);
    if this.IsMenuOpen() || this.IsInShowroom() || !this.PopupsReady() || !IsDefined(characters) || !characters.IsPlaying()
        || (IsDefined(rp) && rp.IsChatOpen()) {
      return false;
    }
    this.Send("/dealer");
    return false;
  }

  public func Now() -> Float {
    return EngineTime.ToFloat(GameInstance.GetSimTime(this.GetGameInstance()));
  }

  // Any vehicle menu (impound, tow) or the dealer is open: nothing else opens meanwhile.
  public func IsMenuOpen() -> Bool {
    return IsDefined(this.impound) || IsDefined(this.tow) || this.showroom.IsMenuOpen();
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
