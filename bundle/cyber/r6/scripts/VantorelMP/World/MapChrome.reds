module Vantorel.World

import Vantorel.Characters.CCStyle

// The own frame round the vanilla world map, built once per map open: title, the category filters,
// the card of the picked place, the route plate, close, zoom, "Показать меня" and a legend.
public class VantorelMapChrome {
  private let system: wref<VantorelPlacesSystem>;
  private let map: wref<WorldMapMenuGameController>;
  private let frame: ref<inkCanvas>;
  private let filters: ref<inkCanvas>;
  private let rows: array<ref<MapTile>>;
  private let tiles: array<ref<MapTile>>;
  private let picked: ref<VantorelPlace>;
  private let pickedController: wref<BaseWorldMapMappinController>;
  private let card: ref<inkCanvas>;
  private let cardCategory: ref<inkText>;
  private let cardName: ref<inkText>;
  private let cardDistance: ref<inkText>;
  private let cardButton: ref<inkText>;
  private let plate: ref<inkCanvas>;
  private let plateText: ref<inkText>;
  private let plateDistance: ref<inkText>;
  // The tracked pin the plate and the card last showed (0: none).
  private let shownTrack: Uint64;
  // The pin controller whose update checks the route for the whole map, once a frame.
  private let lead: wref<BaseWorldMapMappinController>;

  public static func Build(system: ref<VantorelPlacesSystem>, map: ref<WorldMapMenuGameController>) -> ref<VantorelMapChrome> {
    let chrome = new VantorelMapChrome();
    chrome.system = system;
    chrome.map = map;
    chrome.HideVanilla();
    map.SetQuickFilter(gamedataWorldMapFilter.NoFilter);
    chrome.frame = MapUi.Canvas(map.GetRootCompoundWidget(), n"vantorelMapFrame", 0.0, 0.0, 3840.0, 2160.0);
    chrome.DrawTitle();
    chrome.DrawTopRight();
    chrome.DrawCard();
    chrome.DrawBottom();
    chrome.Redraw();
    return chrome;
  }

  public func GetFrame() -> ref<inkCanvas> {
    return this.frame;
  }

  // The filters, the card and the route plate as the places, the filter and the route now are.
  public func Redraw() {
    if !IsDefined(this.map) {
      return;
    }
    this.DrawFilters();
    this.UpdateCard();
    this.UpdatePlate();
  }

  // Each map frame: the plate and the card follow a route set or reset elsewhere. Every pin
  // controller's update asks, but only the lead's checks: the check costs as much as a pin's update.
  public func Refresh(controller: ref<BaseWorldMapMappinController>) {
    if IsDefined(this.lead) && this.lead != controller {
      return;
    }
    this.lead = controller;
    let tracked = MappinSystem.Get(GetGameInstance()).GetTrackedMappin();
    let id = IsDefined(tracked) ? tracked.GetNewMappinID().value : Cast<Uint64>(0);
    if id != this.shownTrack && IsDefined(this.map) {
      this.UpdateCard();
      this.UpdatePlate();
    }
  }

  // The tooltip shows a place: the card shows it too.
  public func Pick(place: ref<VantorelPlace>, controller: ref<BaseWorldMapMappinController>) {
    this.picked = place;
    this.pickedController = controller;
    this.UpdateCard();
  }

  public func DistanceTo(place: ref<VantorelPlace>) -> Float {
    let player = GetPlayer(GetGameInstance());
    return IsDefined(player) ? Vector4.Distance(player.GetWorldPosition(), place.pos) : 0.0;
  }

  public func OnHover(over: Bool) {
    if IsDefined(this.map) {
      this.map.SetHoveringOverFilters(over);
    }
  }

  // The menu's opening animation brings the vanilla widgets back: each press hides them again.
  public func OnTile(tile: ref<MapTile>) {
    if !IsDefined(this.map) {
      return;
    }
    this.HideVanilla();
    GameInstance.GetAudioSystem(GetGameInstance()).Play(n"ui_menu_onpress");
    if StrBeginsWith(tile.action, "row:") {
      this.system.SetMapFilter(StrMid(tile.action, 4, StrLen(tile.action) - 4));
      this.Redraw();
      return;
    }
    switch tile.action {
      case "route":
        this.ToggleRoute();
        break;
      case "zoomin":
        if this.map.IsMapReady() {
          this.map.ZoomIn();
        }
        break;
      case "zoomout":
        if this.map.IsMapReady() {
          this.map.ZoomOut();
        }
        break;
      case "me":
        if this.map.IsMapReady() {
          this.map.MoveToPlayer();
        }
        break;
      case "close":
        GameInstance.GetUISystem(GetGameInstance()).QueueEvent(new ForceCloseHubMenuEvent());
        break;
    }
  }

  private func HideVanilla() {
    let root = this.map.GetRootCompoundWidget();
    let i = 0;
    while i < root.GetNumChildren() {
      let widget = root.GetWidgetByIndex(i);
      let name = widget.GetName();
      if Equals(name, n"InputHintsContainer") {
        widget.SetVisible(false);
        widget.SetOpacity(0.0);
        widget.SetScale(new Vector2(0.0, 0.0));
        widget.SetTranslation(new Vector2(0.0, 6000.0));
      } else if VantorelMapChrome.IsVanillaWidget(name) {
        widget.SetVisible(false);
        widget.SetOpacity(0.0);
      }
      i += 1;
    }
  }

  private static func IsVanillaWidget(name: CName) -> Bool {
    for part in [n"gameTimeContainer", n"filterSelector", n"filterSelectorWarning", n"filterText", n"customFilters",
                  n"locationAndGangs", n"gangsInfo", n"questBox", n"openInJournalButton", n"quickFilterIndicators"] {
      if Equals(part, name) {
        return true;
      }
    }
    return false;
  }

  private func DrawTitle() {
    let title = MapUi.Text(this.frame, "Карта", 30, MapUi.Muted(), 192.0, 112.0, 1200.0, 40.0);
    title.SetLetterCase(textLetterCase.UpperCase);
    MapUi.Text(this.frame, "Найт-Сити", 72, MapUi.TextColor(), 192.0, 160.0, 1200.0, 90.0);
    let district = MappinSystem.Get(GetGameInstance()).GetCurrentDistrictName();
    if StrLen(district) > 0 {
      MapUi.Text(this.frame, "Вы в районе " + district, 36, MapUi.Soft(), 192.0, 260.0, 1200.0, 50.0);
    }
  }

  // A row per category that has places, in the category order, under "Все места".
  private func DrawFilters() {
    if IsDefined(this.filters) {
      this.frame.RemoveChild(this.filters);
    }
    ArrayClear(this.rows);
    this.filters = MapUi.Canvas(this.frame, n"filters", 192.0, 376.0, 600.0, 1560.0);
    let places = this.system.GetPlaces();
    if ArraySize(places) == 0 {
      MapUi.Text(this.filters, "Список мест ещё не получен с сервера", 32, MapUi.Muted(), 0.0, 0.0, 600.0, 60.0);
      return;
    }
    let keys: array<String>;
    let counts: array<Int32>;
    for key in VantorelPlacesSystem.Categories() {
      let count = this.CountOf(key);
      if count > 0 {
        ArrayPush(keys, key);
        ArrayPush(counts, count);
      }
    }
    let step = MinF(96.0, 1560.0 / Cast<Float>(ArraySize(keys) + 1));
    this.Row("", "Все места", ArraySize(places), 0.0, step);
    let i = 0;
    while i < ArraySize(keys) {
      this.Row(keys[i], VantorelPlacesSystem.CategoryName(keys[i]), counts[i], Cast<Float>(i + 1) * step, step);
      i += 1;
    }
  }

  private func Row(key: String, name: String, count: Int32, y: Float, step: Float) {
    let height = step - 8.0;
    let tile = MapTile.Create(this, this.filters, "row:" + key, 0.0, y, 600.0, height);
    tile.SetPicked(Equals(this.system.GetMapFilter(), key));
    if StrLen(key) > 0 {
      let icon = new inkImage();
      icon.SetAtlasResource(r"base\\gameplay\\gui\\common\\icons\\mappin_icons.inkatlas");
      icon.SetTexturePart(MappinUIUtils.MappinToTexturePart(VantorelPlacesSystem.Variant(key), gamedataMappinPhase.DiscoveredPhase));
      CCStyle.Place(icon, 16.0, (height - 48.0) / 2.0, 48.0, 48.0);
      icon.Reparent(tile.root);
    }
    tile.Label(name, 32, 80.0, false);
    let number = tile.Label(IntToString(count), 32, 480.0, false);
    number.SetHorizontalAlignment(textHorizontalAlignment.Right);
    ArrayPush(this.rows, tile);
  }

  private func CountOf(key: String) -> Int32 {
    let count = 0;
    for place in this.system.GetPlaces() {
      if Equals(VantorelPlacesSystem.CategoryKey(place.category), key) {
        count += 1;
      }
    }
    return count;
  }

  private func DrawTopRight() {
    this.plate = MapUi.Canvas(this.frame, n"routePlate", 3840.0 - 192.0 - 224.0 - 16.0 - 792.0, 112.0, 792.0, 88.0);
    MapUi.Rect(this.plate, MapUi.Dark(), 1.0, 0.0, 0.0, 792.0, 88.0);
    MapUi.Rect(this.plate, MapUi.Yellow(), 1.0, 24.0, 24.0, 40.0, 40.0);
    this.plateText = MapUi.Text(this.plate, "", 32, MapUi.TextColor(), 88.0, 0.0, 520.0, 88.0);
    this.plateDistance = MapUi.Text(this.plate, "", 32, MapUi.Soft(), 620.0, 0.0, 150.0, 88.0);
    let close = MapTile.Create(this, this.frame, "close", 3840.0 - 192.0 - 224.0, 112.0, 224.0, 88.0);
    close.Label("Закрыть", 32, 40.0, false);
    ArrayPush(this.tiles, close);
  }

  private func DrawCard() {
    this.card = MapUi.Canvas(this.frame, n"card", 3840.0 - 192.0 - 600.0, 224.0, 600.0, 372.0);
    MapUi.Rect(this.card, MapUi.Dark(), 1.0, 0.0, 0.0, 600.0, 372.0);
    this.cardCategory = MapUi.Text(this.card, "", 28, MapUi.Muted(), 32.0, 24.0, 536.0, 40.0);
    this.cardCategory.SetLetterCase(textLetterCase.UpperCase);
    this.cardName = MapUi.Text(this.card, "", 44, MapUi.TextColor(), 32.0, 72.0, 536.0, 120.0);
    this.cardName.SetWrapping(true, 536.0);
    this.cardDistance = MapUi.Text(this.card, "", 30, MapUi.Soft(), 32.0, 200.0, 536.0, 40.0);
    let button = MapTile.Create(this, this.card, "route", 32.0, 264.0, 536.0, 80.0);
    button.SetPicked(true);
    this.cardButton = button.Label("", 32, 32.0, true);
    ArrayPush(this.tiles, button);
  }

  private func DrawBottom() {
    let zoomIn = MapTile.Create(this, this.frame, "zoomin", 3840.0 - 192.0 - 96.0, 2160.0 - 112.0 - 88.0 - 24.0 - 208.0, 96.0, 96.0);
    zoomIn.Label("+", 48, 32.0, false);
    let zoomOut = MapTile.Create(this, this.frame, "zoomout", 3840.0 - 192.0 - 96.0, 2160.0 - 112.0 - 88.0 - 24.0 - 96.0, 96.0, 96.0);
    zoomOut.Label("−", 48, 32.0, false);
    let me = MapTile.Create(this, this.frame, "me", 3840.0 - 192.0 - 320.0, 2160.0 - 112.0 - 88.0, 320.0, 88.0);
    me.Label("Показать меня", 32, 32.0, false);
    ArrayPush(this.tiles, zoomIn);
    ArrayPush(this.tiles, zoomOut);
    ArrayPush(this.tiles, me);
    let legend = MapUi.Canvas(this.frame, n"legend", 192.0, 2160.0 - 112.0 - 88.0, 1600.0, 88.0);
    MapUi.Rect(legend, MapUi.Cyan(), 1.0, 0.0, 28.0, 32.0, 32.0);
    MapUi.Text(legend, "Вы", 30, MapUi.Soft(), 48.0, 0.0, 100.0, 88.0);
    MapUi.Rect(legend, MapUi.Yellow(), 1.0, 160.0, 40.0, 48.0, 8.0);
    MapUi.Text(legend, "Маршрут", 30, MapUi.Soft(), 224.0, 0.0, 200.0, 88.0);
    MapUi.Text(legend, "Перетаскивайте карту мышью, колесо меняет масштаб", 30, MapUi.Muted(), 448.0, 0.0, 1150.0, 88.0);
  }

  // Hidden without a picked place or when it does not match the filter.
  private func UpdateCard() {
    let place = this.picked;
    let filter = this.system.GetMapFilter();
    if !IsDefined(place) || StrLen(filter) > 0 && !Equals(filter, VantorelPlacesSystem.CategoryKey(place.category)) {
      this.card.SetVisible(false);
      return;
    }
    this.card.SetVisible(true);
    this.cardCategory.SetText(VantorelPlacesSystem.CategoryName(place.category));
    this.cardName.SetText(MapUi.Characters(place.name) > 56 ? MapUi.Cut(place.name, 56) + "…" : place.name);
    this.cardDistance.SetText(MapUi.Distance(this.DistanceTo(place)) + " от вас");
    this.cardButton.SetText(this.IsTracked(place) ? "Сбросить маршрут" : "Маршрут");
  }

  // Shown only while a pin is tracked.
  private func UpdatePlate() {
    let tracked = MappinSystem.Get(GetGameInstance()).GetTrackedMappin();
    this.shownTrack = IsDefined(tracked) ? tracked.GetNewMappinID().value : Cast<Uint64>(0);
    this.plate.SetVisible(IsDefined(tracked));
    if !IsDefined(tracked) {
      return;
    }
    let place = this.system.FindByMappin(tracked);
    this.plateText.SetText(IsDefined(place) ? "Маршрут: " + MapUi.Cut(place.name, 26) : "Маршрут проложен");
    let player = GetPlayer(GetGameInstance());
    let distance = IsDefined(player) ? Vector4.Distance(player.GetWorldPosition(), tracked.GetWorldPosition()) : 0.0;
    this.plateDistance.SetText(MapUi.Distance(distance));
  }

  private func IsTracked(place: ref<VantorelPlace>) -> Bool {
    let tracked = MappinSystem.Get(GetGameInstance()).GetTrackedMappin();
    return IsDefined(tracked) && tracked.GetNewMappinID().value == place.pin.value;
  }

  private func ToggleRoute() {
    let place = this.picked;
    if !IsDefined(place) {
      return;
    }
    if this.IsTracked(place) {
      this.map.UntrackMappin();
      this.map.PlaySound(n"MapPin", n"OnDisable");
      this.Redraw();
      return;
    }
    let controller = this.pickedController;
    if !IsDefined(controller) || !IsDefined(controller.GetMappin()) || controller.GetMappin().GetNewMappinID().value != place.pin.value {
      controller = this.ControllerOf(place);
    }
    if IsDefined(controller) {
      this.map.TrackMappin(controller);
      this.map.PlaySound(n"MapPin", n"OnEnable");
    }
    this.Redraw();
  }

  private func ControllerOf(place: ref<VantorelPlace>) -> ref<BaseWorldMapMappinController> {
    for controller in this.map.GetMappinControllers() {
      let mappin = controller.GetMappin();
      if IsDefined(mappin) && mappin.GetNewMappinID().value == place.pin.value {
        return controller;
      }
    }
    return null;
  }
}
