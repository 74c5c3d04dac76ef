module Vantorel.Tests.WorldMap

import Vantorel.World.*

// The places, the map pins and the open world map as the tests read them.

public func TestPlaces(text: String) -> Bool {
  return VantorelPlacesSystem.Route(GetGameInstance(), text);
}

// Back to no places, no pins, no route, no open map and no filter.
public func TestForgetMaps() {
  let game = GetGameInstance();
  let system = VantorelPlacesSystem.Get(game);
  system.OnPacket("PLACES");
  system.ResetMapFilter();
  let mappins = MappinSystem.Get(game);
  for pin in mappins.GetMappins() {
    VantorelMap.Unpin(mappins, pin.GetNewMappinID());
  }
  mappins.DropAllOnWorldLoad();
  mappins.SetCurrentDistrictName("");
  mappins.ClearMapSounds();
  GameInstance.GetUISystem(game).QueueEvent(new ForceCloseHubMenuEvent());
}

public func TestPlaceCount() -> Int32 {
  return ArraySize(VantorelPlacesSystem.Get(GetGameInstance()).GetPlaces());
}

// "category|icon|name|x,y,z|colour|kind|zone type|radius|corners|border pins"; "none" without it.
public func TestPlace(id: Int32) -> String {
  let place = VantorelPlacesSystem.Get(GetGameInstance()).Find(id);
  if !IsDefined(place) {
    return "none";
  }
  return place.category + "|" + place.icon + "|" + place.name + "|" + TestXyz(place.pos) + "|" + place.color + "|" + place.kind
    + "|" + place.zoneType + "|" + FloatToStringPrec(place.radius, 1) + "|" + IntToString(ArraySize(place.points))
    + "|" + IntToString(ArraySize(place.edge));
}

// "variant|x,y,z|through walls|active|definition" of the place's pin; "missing" when the mappin
// system does not hold it.
public func TestPlacePin(id: Int32) -> String {
  let place = VantorelPlacesSystem.Get(GetGameInstance()).Find(id);
  return IsDefined(place) ? TestPinText(place.pin) : "missing";
}

public func TestPinText(id: NewMappinID) -> String {
  let pin = MappinSystem.Get(GetGameInstance()).GetMappin(id);
  if !IsDefined(pin) {
    return "missing";
  }
  return IntToString(Cast<Int32>(EnumInt(pin.GetVariant()))) + "|" + TestXyz(pin.GetWorldPosition()) + "|"
    + (pin.IsVisibleThroughWalls() ? "walls" : "no walls") + "|" + (pin.IsActive() ? "active" : "inactive") + "|"
    + TestDefinition(pin.GetMappinType());
}

public func TestDefinition(id: TweakDBID) -> String {
  for name in ["Mappins.DefaultStaticMappin", "Mappins.DropPointStaticMappin", "Mappins.QuestStaticMappinDefinition",
               "Mappins.FastTravelStaticMappin"] {
    if id == TDBID.Create(name) {
      return name;
    }
  }
  return "other";
}

public func TestVariantOf(key: String) -> Int32 {
  return Cast<Int32>(EnumInt(VantorelPlacesSystem.Variant(key)));
}

public func TestVariantNumber(variant: gamedataMappinVariant) -> Int32 {
  return Cast<Int32>(EnumInt(variant));
}

public func TestPinCount() -> Int32 {
  return ArraySize(MappinSystem.Get(GetGameInstance()).GetMappins());
}

// The border pins of the place as "x,y" each, joined by ";".
public func TestBorder(id: Int32) -> String {
  let place = VantorelPlacesSystem.Get(GetGameInstance()).Find(id);
  let text = "";
  for pin in place.edge {
    let spot = MappinSystem.Get(GetGameInstance()).GetMappin(pin).GetWorldPosition();
    text += (StrLen(text) > 0 ? ";" : "") + FloatToStringPrec(spot.X, 1) + "," + FloatToStringPrec(spot.Y, 1);
  }
  return text;
}

// The id of the zone holding the point; -1 when none.
public func TestZoneAt(x: Float, y: Float, zoneType: String) -> Int32 {
  let zone = VantorelPlacesSystem.Get(GetGameInstance()).ZoneAt(new Vector4(x, y, 0.0, 1.0), zoneType);
  return IsDefined(zone) ? zone.id : -1;
}

public func TestInside(id: Int32, x: Float, y: Float) -> Bool {
  let system = VantorelPlacesSystem.Get(GetGameInstance());
  return system.Inside(system.Find(id), new Vector4(x, y, 0.0, 1.0));
}

// A pin of the modules at (x, y, z) of the definition and variant; its id.
public func TestPin(definition: String, variant: Int32, x: Float, y: Float, z: Float, always: Bool) -> Int32 {
  let data: MappinData;
  data.mappinType = TDBID.Create(definition);
  data.variant = IntEnum<gamedataMappinVariant>(variant);
  let mappins = MappinSystem.Get(GetGameInstance());
  let position = new Vector4(x, y, z, 1.0);
  return TestValue(always ? VantorelMap.PinAlways(mappins, data, position) : VantorelMap.Pin(mappins, data, position));
}

// A pin of the game's own (a quest's, a shop's...) that no module made.
public func TestForeignPin(variant: Int32, x: Float, y: Float, custom: Bool) -> Int32 {
  let data: MappinData;
  data.mappinType = t"Mappins.DefaultStaticMappin";
  data.variant = IntEnum<gamedataMappinVariant>(variant);
  data.active = true;
  let mappins = MappinSystem.Get(GetGameInstance());
  let id = mappins.RegisterMappin(data, new Vector4(x, y, 0.0, 1.0));
  if custom {
    mappins.SetMappinCustomData(id, new MappinControllerCustomData());
  }
  return TestValue(id);
}

public func TestSetColor(pin: Int32, rgb: String) {
  VantorelMap.SetColor(TestId(pin), rgb);
}

public func TestSetSmall(pin: Int32) {
  VantorelMap.SetSmall(TestId(pin));
}

public func TestUnpin(pin: Int32) {
  VantorelMap.Unpin(MappinSystem.Get(GetGameInstance()), TestId(pin));
}

public func TestPinOfPlace(id: Int32) -> Int32 {
  return TestValue(VantorelPlacesSystem.Get(GetGameInstance()).Find(id).pin);
}

public func TestId(value: Int32) -> NewMappinID {
  let id: NewMappinID;
  id.value = Cast<Uint64>(value);
  return id;
}

public func TestValue(id: NewMappinID) -> Int32 {
  return Cast<Int32>(id.value);
}

// The minimap's and the world markers' frame: the pins each draws, as their ids joined by ",".
public func TestMinimap() -> ref<MinimapContainerController> {
  let minimap = new MinimapContainerController();
  minimap.UpdatePins();
  return minimap;
}

public func TestMinimapIds(minimap: ref<MinimapContainerController>) -> String {
  let text = "";
  for shown in minimap.GetShownMappins() {
    text += (StrLen(text) > 0 ? "," : "") + VantorelMap.IdText(shown.GetMappin().GetNewMappinID());
  }
  return text;
}

// "r,g,b scale" of the minimap icon of the pin (channels 0..255); "none" when not drawn.
public func TestMinimapIcon(minimap: ref<MinimapContainerController>, pin: Int32) -> String {
  for shown in minimap.GetShownMappins() {
    if shown.GetMappin().GetNewMappinID().value == TestId(pin).value {
      return TestIconText(shown.GetIcon());
    }
  }
  return "none";
}

public func TestMinimapUpdate(minimap: ref<MinimapContainerController>) {
  minimap.UpdatePins();
}

public func TestWorldMarkerIds() -> String {
  let markers = new WorldMappinsContainerController();
  markers.UpdatePins();
  return TestMarkerIdsOf(markers);
}

public func TestMarkerIdsOf(markers: ref<WorldMappinsContainerController>) -> String {
  let text = "";
  for shown in markers.GetShownMappins() {
    text += (StrLen(text) > 0 ? "," : "") + VantorelMap.IdText(shown.GetNewMappinID());
  }
  return text;
}

public func TestIconText(icon: ref<inkWidget>) -> String {
  let tint = icon.GetTintColor();
  return IntToString(RoundF(tint.Red * 255.0)) + "," + IntToString(RoundF(tint.Green * 255.0)) + ","
    + IntToString(RoundF(tint.Blue * 255.0)) + " " + FloatToStringPrec(icon.GetScale().X, 2);
}


// The world map, as the player opens it with no point given.
public func TestOpenMap() {
  let start = new StartHubMenuEvent();
  start.SetStartMenu(n"world_map");
  GameInstance.GetUISystem(GetGameInstance()).QueueEvent(start);
}

public func TestMap() -> ref<WorldMapMenuGameController> {
  return MappinSystem.Get(GetGameInstance()).GetOpenWorldMap();
}

public func TestMapIsOpen() -> Bool {
  return IsDefined(TestMap());
}

// The open map's controller of the pin; null when it has none.
public func TestMapController(pin: Int32) -> ref<BaseWorldMapMappinController> {
  for controller in TestMap().GetMappinControllers() {
    if controller.GetMappin().GetNewMappinID().value == TestId(pin).value {
      return controller;
    }
  }
  return null;
}

// "intros updates" of a world map pin's controller.
public func TestControllerCounts(controller: ref<BaseWorldMapMappinController>) -> String {
  return IntToString(controller.GetIntroCount()) + " " + IntToString(controller.GetUpdateCount());
}

// The tint and scale of a world map pin controller's icon, as `TestIconText` gives them.
public func TestControllerIcon(controller: ref<BaseWorldMapMappinController>) -> String {
  return TestIconText(controller.GetIcon());
}

public func TestCloseMap() {
  GameInstance.GetUISystem(GetGameInstance()).QueueEvent(new ForceCloseHubMenuEvent());
}

public func TestMapCentre() -> String {
  return TestXyz(TestMap().GetCenter());
}

// The ids of the pins the open map shows, joined by ",".
public func TestMapShown() -> String {
  let text = "";
  for controller in TestMap().GetMappinControllers() {
    if controller.IsShownOnMap() {
      text += (StrLen(text) > 0 ? "," : "") + VantorelMap.IdText(controller.GetMappin().GetNewMappinID());
    }
  }
  return text;
}

// The ids of the pins the open map has controllers for, joined by ",".
public func TestMapControlled() -> String {
  let text = "";
  for controller in TestMap().GetMappinControllers() {
    text += (StrLen(text) > 0 ? "," : "") + VantorelMap.IdText(controller.GetMappin().GetNewMappinID());
  }
  return text;
}

public func TestMapIcon(pin: Int32) -> String {
  for controller in TestMap().GetMappinControllers() {
    if controller.GetMappin().GetNewMappinID().value == TestId(pin).value {
      return TestIconText(controller.GetIcon());
    }
  }
  return "none";
}

// The pointer rests on the pin's controller: "title|description" of the tooltip.
public func TestHover(pin: Int32) -> String {
  let map = TestMap();
  for controller in map.GetMappinControllers() {
    if controller.GetMappin().GetNewMappinID().value == TestId(pin).value {
      map.HoverStandIn(controller);
    }
  }
  return map.GetTooltip().GetTitle() + "|" + map.GetTooltip().GetDescription();
}

// The tracked pin's id; "none" without.
public func TestTracked() -> String {
  let tracked = MappinSystem.Get(GetGameInstance()).GetTrackedMappin();
  return IsDefined(tracked) ? VantorelMap.IdText(tracked.GetNewMappinID()) : "none";
}

public func TestTrack(pin: Int32) {
  MappinSystem.Get(GetGameInstance()).TrackMappin(TestId(pin));
}

public func TestRoute(id: Int32) {
  VantorelPlacesSystem.Get(GetGameInstance()).Route(id);
}

public func TestRoutePin(pin: Int32, x: Float, y: Float, z: Float) {
  VantorelPlacesSystem.Get(GetGameInstance()).RoutePin(TestId(pin), new Vector4(x, y, z, 1.0));
}

public func TestDropPinRoute(pin: Int32) {
  VantorelPlacesSystem.Get(GetGameInstance()).DropPinRoute(TestId(pin));
}

public func TestResetRoute() {
  VantorelPlacesSystem.Get(GetGameInstance()).ResetRoute();
}

public func TestHasRoute() -> Bool {
  return VantorelPlacesSystem.Get(GetGameInstance()).HasRoute();
}

public func TestSetDistrict(name: String) {
  MappinSystem.Get(GetGameInstance()).SetCurrentDistrictName(name);
}

public func TestFrame() -> ref<inkCanvas> {
  return VantorelPlacesSystem.Get(GetGameInstance()).GetChrome().GetFrame();
}

public func TestMapRoot() -> ref<inkCompoundWidget> {
  return TestMap().GetRootCompoundWidget();
}

public func TestHovering() -> Bool {
  return TestMap().IsHoveringOverFilters();
}

public func TestZoom() -> Float {
  return TestMap().GetZoom();
}

public func TestCut(text: String, count: Int32) -> String {
  return MapUi.Cut(text, count);
}

public func TestDistance(metres: Float) -> String {
  return MapUi.Distance(metres);
}

public func TestXyz(v: Vector4) -> String {
  return FloatToStringPrec(v.X, 1) + "," + FloatToStringPrec(v.Y, 1) + "," + FloatToStringPrec(v.Z, 1);
}

public func TestPinTextOf(pin: Int32) -> String {
  return TestPinText(TestId(pin));
}

// The variants the tests use, by name.
public func TestVariant(name: String) -> Int32 {
  let variant = gamedataMappinVariant.Invalid;
  switch name {
    case "DefaultQuestVariant": variant = gamedataMappinVariant.DefaultQuestVariant; break;
    case "ExclamationMarkVariant": variant = gamedataMappinVariant.ExclamationMarkVariant; break;
    case "PhoneCallVariant": variant = gamedataMappinVariant.PhoneCallVariant; break;
    case "FixerVariant": variant = gamedataMappinVariant.FixerVariant; break;
    case "GangWatchVariant": variant = gamedataMappinVariant.GangWatchVariant; break;
    case "Zzz17_NCARTVariant": variant = gamedataMappinVariant.Zzz17_NCARTVariant; break;
    case "CustomPositionVariant": variant = gamedataMappinVariant.CustomPositionVariant; break;
    case "CPO_RemotePlayerVariant": variant = gamedataMappinVariant.CPO_RemotePlayerVariant; break;
    case "ServicePointBarVariant": variant = gamedataMappinVariant.ServicePointBarVariant; break;
    case "ServicePointMedsVariant": variant = gamedataMappinVariant.ServicePointMedsVariant; break;
    case "Zzz04_PreventionVehicleVariant": variant = gamedataMappinVariant.Zzz04_PreventionVehicleVariant; break;
    case "ServicePointJunkVariant": variant = gamedataMappinVariant.ServicePointJunkVariant; break;
    case "DefaultInteractionVariant": variant = gamedataMappinVariant.DefaultInteractionVariant; break;
  }
  return Cast<Int32>(EnumInt(variant));
}

// Zooms the open map in or out until it reaches the zoom.
public func TestZoomTo(zoom: Float) {
  let map = TestMap();
  while map.GetZoom() < zoom {
    map.ZoomOut();
  }
  while map.GetZoom() > zoom {
    map.ZoomIn();
  }
}

// "spawn profile|style" of the minimap's profile for the pin.
public func TestMinimapProfile(pin: Int32) -> String {
  let mappin = MappinSystem.Get(GetGameInstance()).GetMappin(TestId(pin));
  let profile = new TestMinimapProfiles().Of(mappin);
  return TestDefinitionName(profile.spawn) + "|" + TestDefinitionName(profile.style);
}

public func TestDefinitionName(id: TweakDBID) -> String {
  for name in ["MappinUISpawnProfile.Always", "MappinUISpawnProfile.MediumRange", "MinimapMappinUIProfile.Default"] {
    if id == TDBID.Create(name) {
      return name;
    }
  }
  return "other";
}

public class TestMinimapProfiles extends MinimapContainerController {
  public func Of(mappin: ref<IMappin>) -> MappinUIProfile {
    return this.CreateMappinUIProfile(mappin, mappin.GetVariant(), mappin.GetCustomData());
  }
}

public func TestSetCustomPosition(x: Float, y: Float) {
  let mappins = MappinSystem.Get(GetGameInstance());
  mappins.SetCustomPositionMappin(new Vector4(x, y, 0.0, 1.0));
  mappins.TrackMappin(mappins.GetCustomPositionMappin().GetNewMappinID());
}

public func TestCustomPositionTracked() -> Bool {
  let custom = MappinSystem.Get(GetGameInstance()).GetCustomPositionMappin();
  return IsDefined(custom) && custom.IsPlayerTracked();
}

// The map screens' sounds since the test began.
public func TestMapSounds() -> String {
  let text = "";
  for sound in MappinSystem.Get(GetGameInstance()).GetMapSounds() {
    text += (StrLen(text) > 0 ? "," : "") + sound;
  }
  return text;
}

// The world map opened centred on the point, as a route opens it.
public func TestRouteCentreAt(x: Float, y: Float) {
  let data = new MapMenuUserData();
  data.moveTo = new Vector3(x, y, 0.0);
  let start = new StartHubMenuEvent();
  start.SetStartMenu(n"world_map", n"", data);
  GameInstance.GetUISystem(GetGameInstance()).QueueEvent(start);
}

// How often the minimap's controller of the pin updated; -1 when the pin is not drawn.
public func TestMinimapUpdates(minimap: ref<MinimapContainerController>, pin: Int32) -> Int32 {
  for shown in minimap.GetShownMappins() {
    if shown.GetMappin().GetNewMappinID().value == TestId(pin).value {
      return shown.GetUpdateCount();
    }
  }
  return -1;
}
