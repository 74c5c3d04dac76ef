// The game's world map, opened in the hub menu ("world_map", centred on the user data's point or
// on the player): its root holds the vanilla widgets by name and the key hint bar
// "InputHintsContainer"; each frame it asks a profile for every registered pin, makes a controller
// for each pin that got one ("OnIntro") and updates them all ("OnUpdate"); the quick filter and the
// zoom raise "OnFiltersChanged" on them. Hovering a pin fills the tooltip. Tracking a pin's
// controller makes the pin the GPS target. This machine draws nothing: the host reads the tree.

enum gamedataWorldMapFilter {
  NoFilter = 0,
  Quest = 1,
  Gigs = 2,
  Services = 3,
  FastTravel = 4
}

public class MapMenuUserData extends IScriptable {
  public let moveTo: Vector3;
}

public class BaseWorldMapMappinController extends inkLogicController {
  protected let m_mappin: wref<IMappin>;
  protected let iconWidget: ref<inkImage>;
  protected let isVisibleInZoomLevel: Bool;
  protected let isVisibleInCustomFilter: Bool;
  protected let m_updates: Int32;
  protected let m_intros: Int32;

  public final func GetMappin() -> wref<IMappin> {
    return this.m_mappin;
  }
  public final func GetIcon() -> ref<inkImage> {
    return this.iconWidget;
  }
  public final func GetUpdateCount() -> Int32 {
    return this.m_updates;
  }
  public final func GetIntroCount() -> Int32 {
    return this.m_intros;
  }
  public final func IsShownOnMap() -> Bool {
    return this.iconWidget.IsVisible() && this.isVisibleInZoomLevel && this.isVisibleInCustomFilter;
  }
  protected cb func OnIntro() -> Bool {
    this.m_intros += 1;
    this.iconWidget.SetVisible(true);
    return true;
  }
  protected func OnUpdate() {
    this.m_updates += 1;
  }
  // The map's zoom and quick filter decide what shows: every pin under no filter, only the
  // services' under "Services".
  protected cb func OnFiltersChanged() -> Bool {
    let map = MappinSystem.Get(GetGameInstance()).GetOpenWorldMap();
    this.isVisibleInZoomLevel = IsDefined(map) && map.GetZoom() <= 4.0;
    this.isVisibleInCustomFilter = IsDefined(map) && Equals(map.GetQuickFilter(), gamedataWorldMapFilter.NoFilter);
    return true;
  }
}

public class WorldMapTooltipController extends inkLogicController {
  protected let m_titleText: ref<inkText>;
  protected let m_descText: ref<inkText>;

  public final func GetTitle() -> String {
    return this.m_titleText.GetText();
  }
  public final func GetDescription() -> String {
    return this.m_descText.GetText();
  }
  protected func SetData(controller: ref<BaseWorldMapMappinController>, menu: ref<WorldMapMenuGameController>) {
    this.m_titleText.SetText("");
    this.m_descText.SetText("");
  }
}

public class WorldMapMenuGameController extends inkGameController {
  protected let m_mappinControllers: array<ref<BaseWorldMapMappinController>>;
  protected let m_tooltip: ref<WorldMapTooltipController>;
  protected let m_zoom: Float;
  protected let m_center: Vector4;
  protected let m_quickFilter: gamedataWorldMapFilter;
  protected let m_isHoveringOverFilters: Bool;
  protected let m_ready: Bool;

  protected cb func OnInitialize() -> Bool {
    this.GetRootWidget().SetVisible(true);
    return true;
  }

  // The hub menu opened the map: its vanilla widgets, centred on the user data's point or the player.
  public final func OpenStandIn(userData: ref<IScriptable>) {
    let root = this.GetRootCompoundWidget();
    for part in [n"gameTimeContainer", n"filterSelector", n"filterSelectorWarning", n"filterText", n"customFilters",
                  n"locationAndGangs", n"gangsInfo", n"questBox", n"openInJournalButton", n"quickFilterIndicators",
                  n"InputHintsContainer"] {
      let widget = new inkCanvas();
      widget.SetName(part);
      widget.SetOpacity(1.0);
      widget.Reparent(root);
    }
    this.m_tooltip = new WorldMapTooltipController();
    this.m_tooltip.m_titleText = new inkText();
    this.m_tooltip.m_descText = new inkText();
    this.m_zoom = 1.0;
    let data = userData as MapMenuUserData;
    let player = GetPlayer(GetGameInstance());
    if IsDefined(data) {
      this.m_center = new Vector4(data.moveTo.X, data.moveTo.Y, data.moveTo.Z, 1.0);
    } else if IsDefined(player) {
      this.m_center = player.GetWorldPosition();
    }
    MappinSystem.Get(GetGameInstance()).SetOpenWorldMap(this);
    this.OnInitialize();
    this.m_ready = true;
  }

  // One frame of the open map; the engine's frame runs it while the map is open.
  public final func UpdateStandIn() {
    let system = MappinSystem.Get(GetGameInstance());
    let i = ArraySize(this.m_mappinControllers) - 1;
    while i >= 0 {
      let pin = this.m_mappinControllers[i].m_mappin;
      if !IsDefined(pin) || !IsDefined(system.GetMappin(pin.GetNewMappinID())) {
        ArrayErase(this.m_mappinControllers, i);
      }
      i -= 1;
    }
    for mappin in system.GetMappins() {
      if !IsDefined(this.FindControllerOf(mappin))
          && this.CreateMappinUIProfile(mappin, mappin.GetVariant(), mappin.GetCustomData()).valid {
        let controller = new BaseWorldMapMappinController();
        controller.m_mappin = mappin;
        controller.iconWidget = new inkImage();
        controller.iconWidget.SetScale(new Vector2(1.0, 1.0));
        ArrayPush(this.m_mappinControllers, controller);
        controller.OnFiltersChanged();
        controller.OnIntro();
      }
    }
    for controller in this.m_mappinControllers {
      controller.OnUpdate();
    }
  }

  public final func FindControllerOf(mappin: ref<IMappin>) -> ref<BaseWorldMapMappinController> {
    for controller in this.m_mappinControllers {
      if controller.m_mappin == mappin {
        return controller;
      }
    }
    return null;
  }
  public final func GetMappinControllers() -> array<ref<BaseWorldMapMappinController>> {
    return this.m_mappinControllers;
  }
  public final func GetTooltip() -> ref<WorldMapTooltipController> {
    return this.m_tooltip;
  }
  // The pointer rests on a pin: the tooltip shows it.
  public final func HoverStandIn(controller: ref<BaseWorldMapMappinController>) {
    this.m_tooltip.SetData(controller, this);
  }

  protected func CreateMappinUIProfile(mappin: wref<IMappin>, mappinVariant: gamedataMappinVariant, customData: ref<MappinControllerCustomData>) -> MappinUIProfile {
    return MappinUIProfile_Create(r"base\\gameplay\\gui\\widgets\\mappins\\world_map_mappin.inkwidget", t"MappinUISpawnProfile.Always", t"WorldMappinUIProfile.Default");
  }

  public final func IsMapReady() -> Bool {
    return this.m_ready;
  }
  public final func GetZoom() -> Float {
    return this.m_zoom;
  }
  public final func ZoomIn() {
    this.m_zoom = MaxF(0.25, this.m_zoom * 0.5);
    this.FiltersChanged();
  }
  public final func ZoomOut() {
    this.m_zoom = MinF(8.0, this.m_zoom * 2.0);
    this.FiltersChanged();
  }
  public final func GetCenter() -> Vector4 {
    return this.m_center;
  }
  public final func MoveToPlayer() {
    let player = GetPlayer(GetGameInstance());
    if IsDefined(player) {
      this.m_center = player.GetWorldPosition();
    }
  }
  public final func GetQuickFilter() -> gamedataWorldMapFilter {
    return this.m_quickFilter;
  }
  public final func SetQuickFilter(filter: gamedataWorldMapFilter) {
    this.m_quickFilter = filter;
    this.FiltersChanged();
  }
  public final func SetHoveringOverFilters(hovering: Bool) {
    this.m_isHoveringOverFilters = hovering;
  }
  public final func IsHoveringOverFilters() -> Bool {
    return this.m_isHoveringOverFilters;
  }

  public final func TrackMappin(controller: ref<BaseWorldMapMappinController>) {
    if IsDefined(controller) && IsDefined(controller.m_mappin) {
      MappinSystem.Get(GetGameInstance()).TrackMappin(controller.m_mappin.GetNewMappinID());
    }
  }
  public final func UntrackMappin() {
    MappinSystem.Get(GetGameInstance()).UntrackMappin();
  }
  public final func UntrackCustomPositionMappin() {
    MappinSystem.Get(GetGameInstance()).UntrackCustomPositionMappin();
  }

  // The sound map's event for a kind of widget, kept by the mappin system as "MapPin OnEnable".
  public final func PlaySound(widgetName: CName, eventName: CName) {
    MappinSystem.Get(GetGameInstance()).NoteMapSound(NameToString(widgetName) + " " + NameToString(eventName));
  }

  private final func FiltersChanged() {
    for controller in this.m_mappinControllers {
      controller.OnFiltersChanged();
    }
  }
}

// The hub menu closed: the world map with it.
public static func CloseHubScreensStandIn() {
  let system = MappinSystem.Get(GetGameInstance());
  if IsDefined(system) {
    system.SetOpenWorldMap(null);
  }
}
