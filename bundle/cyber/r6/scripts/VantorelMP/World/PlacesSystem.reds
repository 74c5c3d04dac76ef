module Vantorel.World

import Vantorel.Jobs.VantorelJobPins

// The role-play places of the city from the server, shown as pins with the game's icons on the
// world map and the minimap; routing to a place or to a point through the world map, the only place
// where the game lets a pin become the GPS target; the category filter of the map's frame.
public class VantorelPlacesSystem extends ScriptableSystem {
  private let places: array<ref<VantorelPlace>>;
  // The place of each pin and border pin.
  private let byPin: ref<VantorelMapPinIndex>;
  private let filter: String;
  private let map: wref<WorldMapMenuGameController>;
  private let chrome: ref<VantorelMapChrome>;
  private let route: ref<VantorelPlacesRoute>;
  private let registry: wref<VantorelMapRegistry>;

  public static func Get(game: GameInstance) -> ref<VantorelPlacesSystem> {
    return GameInstance.GetScriptableSystemsContainer(game).Get(n"Vantorel.World.VantorelPlacesSystem") as VantorelPlacesSystem;
  }

  // The character system offers each character-channel text here, after the owned cars.
  public static func Route(game: GameInstance, text: String) -> Bool {
    let system = VantorelPlacesSystem.Get(game);
    return VantorelMP_IsActive() && IsDefined(system) && system.OnPacket(text);
  }

  private func OnAttach() {
    this.route = VantorelPlacesRoute.Create(this);
    this.byPin = new VantorelMapPinIndex();
  }

  // Pins registered before the world loaded are lost by the load.
  private func OnPlayerAttach(request: ref<PlayerAttachRequest>) {
    if !VantorelMP_IsActive() {
      return;
    }
    this.CheckPins();
    VantorelPlacesCheck.After(this, 3.0);
  }

  // True when the text was this system's.
  public func OnPacket(text: String) -> Bool {
    if !StrBeginsWith(text, "PLACES") {
      return false;
    }
    this.RemoveAll();
    let records = StrSplit(text, "~");
    let i = 1;
    while i < ArraySize(records) {
      let place = VantorelPlaceRecord.Parse(records[i]);
      if IsDefined(place) {
        ArrayPush(this.places, place);
        this.Register(place);
      }
      i += 1;
    }
    VantorelWorldLog("places: received " + IntToString(ArraySize(records) - 1) + ", registered " + IntToString(ArraySize(this.places)));
    VantorelPlacesCheck.After(this, 5.0);
    if IsDefined(this.chrome) {
      this.chrome.Redraw();
    }
    return true;
  }

  public func GetPlaces() -> array<ref<VantorelPlace>> {
    return this.places;
  }

  public func Find(id: Int32) -> ref<VantorelPlace> {
    for place in this.places {
      if place.id == id {
        return place;
      }
    }
    return null;
  }

  // The place whose pin or border pin it is.
  public func FindByMappin(mappin: ref<IMappin>) -> ref<VantorelPlace> {
    if !IsDefined(mappin) {
      return null;
    }
    return this.byPin.Find(mappin.GetNewMappinID()) as VantorelPlace;
  }

  // The first zone of the type (any type when empty) that holds the point.
  public func ZoneAt(position: Vector4, zoneType: String) -> ref<VantorelPlace> {
    for place in this.places {
      if place.IsZone() && (StrLen(zoneType) == 0 || Equals(place.zoneType, zoneType)) && VantorelPlaceZones.Inside(place, position) {
        return place;
      }
    }
    return null;
  }

  public func Inside(place: ref<VantorelPlace>, position: Vector4) -> Bool {
    return IsDefined(place) && VantorelPlaceZones.Inside(place, position);
  }

  // Every place whose pin the mappin system lost is registered again.
  public func CheckPins() {
    let mappins = GameInstance.GetMappinSystem(this.GetGameInstance());
    for place in this.places {
      if !IsDefined(mappins.GetMappin(place.pin)) {
        this.Register(place);
        VantorelWorldLog("places: pin of " + IntToString(place.id) + " registered again");
      }
    }
  }

  // Routing: to a place, to a point pin; see VantorelPlacesRoute.
  public func Route(id: Int32) {
    let place = this.Find(id);
    if IsDefined(place) {
      this.route.ToPlace(place);
    }
  }

  public func RoutePin(pin: NewMappinID, position: Vector4) {
    this.route.ToPin(pin, position);
  }

  public func DropPinRoute(pin: NewMappinID) {
    this.route.DropPin(pin);
  }

  public func ResetRoute() {
    GameInstance.GetMappinSystem(this.GetGameInstance()).UntrackMappin();
    if IsDefined(this.chrome) {
      this.chrome.Redraw();
    }
  }

  public func HasRoute() -> Bool {
    return IsDefined(GameInstance.GetMappinSystem(this.GetGameInstance()).GetTrackedMappin());
  }

  public func SetMapFilter(key: String) {
    this.filter = key;
  }

  public func ResetMapFilter() {
    this.filter = "";
  }

  public func GetMapFilter() -> String {
    return this.filter;
  }

  // Whether the pin shows under the frame's filter: only pins of the picked category and their
  // zone borders; pins of no place are not the filter's.
  public func FilterPin(controller: ref<BaseWorldMapMappinController>, mappin: ref<IMappin>) -> Bool {
    return this.Shows(this.FindByMappin(mappin));
  }

  // The same for the place already found.
  public func Shows(place: ref<VantorelPlace>) -> Bool {
    return !IsDefined(place) || StrLen(this.filter) == 0 || Equals(this.filter, VantorelPlacesSystem.CategoryKey(place.category));
  }

  // The world map opened: missing pins come back, the filter is cleared and the frame is drawn.
  public func OnMapOpened(map: ref<WorldMapMenuGameController>) {
    this.map = map;
    this.CheckPins();
    this.ResetMapFilter();
    this.chrome = VantorelMapChrome.Build(this, map);
  }

  // A pin controller of the open map was made or updated.
  public func OnMapPin(controller: ref<BaseWorldMapMappinController>) {
    this.route.OnController(this.map, controller);
    if IsDefined(this.chrome) {
      this.chrome.Refresh(controller);
    }
  }

  // The modules' pin registry, kept: the open map's pin step asks for it every frame.
  public func Registry() -> ref<VantorelMapRegistry> {
    if !IsDefined(this.registry) {
      this.registry = VantorelMapRegistry.Get(this.GetGameInstance());
    }
    return this.registry;
  }

  public func GetMap() -> ref<WorldMapMenuGameController> {
    return this.map;
  }

  public func GetChrome() -> ref<VantorelMapChrome> {
    return this.chrome;
  }

  public func ForgetMap() {
    this.map = null;
    this.chrome = null;
  }

  public static func Categories() -> array<String> {
    return ["police", "medic", "hospital", "cityhall", "cardealer", "bank", "shop", "clothes", "guns", "food", "gas", "bar",
            "ripper", "apartment", "jobs", "impound", "other"];
  }

  // The category's own key; "other" for one the list does not know.
  public static func CategoryKey(key: String) -> String {
    return ArrayContains(VantorelPlacesSystem.Categories(), key) ? key : "other";
  }

  public static func CategoryName(key: String) -> String {
    switch key {
      case "police": return "Полиция";
      case "medic": return "Медпомощь";
      case "hospital": return "Больницы";
      case "cityhall": return "Мэрия";
      case "cardealer": return "Автосалоны";
      case "bank": return "Банки";
      case "shop": return "Магазины";
      case "clothes": return "Одежда";
      case "guns": return "Оружие";
      case "food": return "Еда";
      case "gas": return "Заправки";
      case "bar": return "Бары";
      case "ripper": return "Рипперы";
      case "apartment": return "Жильё";
      case "jobs": return "Работа";
      case "impound": return "Штрафстоянки";
    }
    return "Другое";
  }

  public static func Variant(key: String) -> gamedataMappinVariant {
    switch key {
      case "police": return gamedataMappinVariant.Zzz04_PreventionVehicleVariant;
      case "impound": return gamedataMappinVariant.Zzz04_PreventionVehicleVariant;
      case "medic": return gamedataMappinVariant.ServicePointMedsVariant;
      case "hospital": return gamedataMappinVariant.ServicePointMedsVariant;
      case "cityhall": return gamedataMappinVariant.GenericRoleVariant;
      case "cardealer": return gamedataMappinVariant.Zzz01_CarForPurchaseVariant;
      case "bank": return gamedataMappinVariant.ServicePointDropPointVariant;
      case "shop": return gamedataMappinVariant.ServicePointJunkVariant;
      case "clothes": return gamedataMappinVariant.ServicePointClothesVariant;
      case "guns": return gamedataMappinVariant.ServicePointGunsVariant;
      case "food": return gamedataMappinVariant.ServicePointFoodVariant;
      case "gas": return gamedataMappinVariant.ServicePointTechVariant;
      case "bar": return gamedataMappinVariant.ServicePointBarVariant;
      case "ripper": return gamedataMappinVariant.ServicePointRipperdocVariant;
      case "apartment": return gamedataMappinVariant.ApartmentVariant;
      case "jobs": return gamedataMappinVariant.FixerVariant;
      case "gang": return gamedataMappinVariant.GangWatchVariant;
      case "outpost": return gamedataMappinVariant.OutpostVariant;
      case "danger": return gamedataMappinVariant.HuntForPsychoVariant;
      case "stash": return gamedataMappinVariant.HiddenStashVariant;
      case "race": return gamedataMappinVariant.Zzz18_RacingVariant;
      case "metro": return gamedataMappinVariant.Zzz17_NCARTVariant;
    }
    return gamedataMappinVariant.DefaultInteractionVariant;
  }

  // A place's pin 1 m above it, not seen through walls, with its colour; a zone's border with it.
  private func Register(place: ref<VantorelPlace>) {
    let mappins = GameInstance.GetMappinSystem(this.GetGameInstance());
    this.RemovePins(mappins, place);
    let data: MappinData;
    data.mappinType = t"Mappins.DefaultStaticMappin";
    data.variant = VantorelPlacesSystem.Variant(place.icon);
    data.visibleThroughWalls = false;
    place.pin = VantorelMap.Pin(mappins, data, new Vector4(place.pos.X, place.pos.Y, place.pos.Z + 1.0, 1.0));
    this.byPin.Put(place.pin, place);
    if StrLen(place.color) > 0 {
      VantorelMap.SetColor(place.pin, place.color);
    }
    if place.IsZone() {
      this.AddBorder(mappins, place, data);
    }
  }

  private func AddBorder(mappins: ref<MappinSystem>, place: ref<VantorelPlace>, data: MappinData) {
    let color = VantorelPlaceZones.BorderColor(place);
    for spot in VantorelPlaceZones.Border(place) {
      let id = VantorelMap.Pin(mappins, data, spot);
      VantorelMap.SetSmall(id);
      VantorelMap.SetColor(id, color);
      ArrayPush(place.edge, id);
      this.byPin.Put(id, place);
    }
  }

  private func RemovePins(mappins: ref<MappinSystem>, place: ref<VantorelPlace>) {
    if place.pin.value != Cast<Uint64>(0) {
      VantorelMap.Unpin(mappins, place.pin);
      this.byPin.Drop(place.pin);
    }
    for id in place.edge {
      VantorelMap.Unpin(mappins, id);
      this.byPin.Drop(id);
    }
    ArrayClear(place.edge);
  }

  private func RemoveAll() {
    let mappins = GameInstance.GetMappinSystem(this.GetGameInstance());
    for place in this.places {
      this.RemovePins(mappins, place);
    }
    ArrayClear(this.places);
    this.byPin.Clear();
  }
}

// The check of the places' pins some seconds after the player attached or a list came.
public class VantorelPlacesCheck extends DelayCallback {
  private let system: wref<VantorelPlacesSystem>;

  public static func After(system: ref<VantorelPlacesSystem>, seconds: Float) {
    let check = new VantorelPlacesCheck();
    check.system = system;
    GameInstance.GetDelaySystem(system.GetGameInstance()).DelayCallback(check, seconds, false);
  }

  public func Call() {
    if IsDefined(this.system) {
      this.system.CheckPins();
    }
  }
}
