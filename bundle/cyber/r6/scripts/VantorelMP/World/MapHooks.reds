module Vantorel.World

import Vantorel.Jobs.VantorelJobPins

// The game's map screens in a session: no quests exist, so every foreign marker stays off; the
// modules' pins get their style; the world map gets the places' frame and does the routing.

@wrapMethod(WorldMapMenuGameController)
protected cb func OnInitialize() -> Bool {
  let result = wrappedMethod();
  if VantorelMP_IsActive() {
    VantorelPlacesSystem.Get(GetGameInstance()).OnMapOpened(this);
  }
  return result;
}

@wrapMethod(BaseWorldMapMappinController)
protected cb func OnIntro() -> Bool {
  if VantorelMP_IsActive() && VantorelMap.IsAlways(this.m_mappin) {
    this.isVisibleInZoomLevel = true;
    this.isVisibleInCustomFilter = true;
  }
  let result = wrappedMethod();
  if VantorelMP_IsActive() {
    this.VantorelPinStep();
  }
  return result;
}

@wrapMethod(BaseWorldMapMappinController)
protected func OnUpdate() {
  wrappedMethod();
  if VantorelMP_IsActive() {
    this.VantorelPinStep();
  }
}

@wrapMethod(BaseWorldMapMappinController)
protected cb func OnFiltersChanged() -> Bool {
  let result = wrappedMethod();
  if VantorelMP_IsActive() && VantorelMap.IsAlways(this.m_mappin) {
    this.isVisibleInZoomLevel = true;
    this.isVisibleInCustomFilter = true;
  }
  return result;
}

@wrapMethod(WorldMapTooltipController)
protected func SetData(controller: ref<BaseWorldMapMappinController>, menu: ref<WorldMapMenuGameController>) {
  wrappedMethod(controller, menu);
  if !VantorelMP_IsActive() || !IsDefined(controller) {
    return;
  }
  let system = VantorelPlacesSystem.Get(GetGameInstance());
  let place = system.FindByMappin(controller.GetMappin());
  if !IsDefined(place) {
    return;
  }
  this.m_titleText.SetText(place.name);
  let chrome = system.GetChrome();
  if IsDefined(chrome) {
    this.m_descText.SetText(VantorelPlacesSystem.CategoryName(place.category) + "  ·  " + MapUi.Distance(chrome.DistanceTo(place)));
    chrome.Pick(place, controller);
  }
}

@wrapMethod(WorldMapMenuGameController)
protected func CreateMappinUIProfile(mappin: wref<IMappin>, mappinVariant: gamedataMappinVariant, customData: ref<MappinControllerCustomData>) -> MappinUIProfile {
  if VantorelMP_IsActive() && !VantorelMapMarkers.Keep(mappin, mappinVariant, customData) {
    return MappinUIProfile_None();
  }
  return wrappedMethod(mappin, mappinVariant, customData);
}

@wrapMethod(MinimapContainerController)
protected func CreateMappinUIProfile(mappin: wref<IMappin>, mappinVariant: gamedataMappinVariant, customData: ref<MappinControllerCustomData>) -> MappinUIProfile {
  if !VantorelMP_IsActive() {
    return wrappedMethod(mappin, mappinVariant, customData);
  }
  if !VantorelMapMarkers.Keep(mappin, mappinVariant, customData) {
    return MappinUIProfile_None();
  }
  if VantorelMap.IsAlways(mappin) {
    return MappinUIProfile_Create(r"base\\gameplay\\gui\\widgets\\minimap\\minimap_poi_mappin.inkwidget", t"MappinUISpawnProfile.Always", t"MinimapMappinUIProfile.Default");
  }
  return wrappedMethod(mappin, mappinVariant, customData);
}

@wrapMethod(WorldMappinsContainerController)
protected func CreateMappinUIProfile(mappin: wref<IMappin>, mappinVariant: gamedataMappinVariant, customData: ref<MappinControllerCustomData>) -> MappinUIProfile {
  if VantorelMP_IsActive() && VantorelMapMarkers.IsQuestStyle(mappinVariant) && !VantorelMap.IsOurs(mappin) && !VantorelMap.IsAlways(mappin) {
    return MappinUIProfile_None();
  }
  return wrappedMethod(mappin, mappinVariant, customData);
}

@wrapMethod(QuestTrackerGameController)
protected cb func OnInitialize() -> Bool {
  let result = wrappedMethod();
  if VantorelMP_IsActive() {
    this.GetRootWidget().SetVisible(false);
  }
  return result;
}

@addField(BaseMinimapMappinController)
private let vantorelPinId: Uint64;

@addField(BaseMinimapMappinController)
private let vantorelStyle: ref<VantorelMapPin>;

// The minimap draws every pin each frame, so the controller keeps the style record it found:
// looked up again while not found and when the controller shows another pin (a style change
// alters the record itself).
@wrapMethod(BaseMinimapMappinController)
protected func OnUpdate() {
  wrappedMethod();
  let mappin = this.m_mappin;
  if !VantorelMP_IsActive() || !IsDefined(mappin) {
    return;
  }
  let id = mappin.GetNewMappinID();
  if id.value != this.vantorelPinId {
    this.vantorelPinId = id.value;
    this.vantorelStyle = null;
  }
  if !IsDefined(this.vantorelStyle) {
    this.vantorelStyle = VantorelMapRegistry.Get(GetGameInstance()).Look(id);
  }
  VantorelMap.Apply(this.iconWidget, this.vantorelStyle);
}

@addField(BaseWorldMapMappinController)
private let vantorelPinId: Uint64;

@addField(BaseWorldMapMappinController)
private let vantorelPlace: ref<VantorelPlace>;

@addField(BaseWorldMapMappinController)
private let vantorelStyle: ref<VantorelMapPin>;

// The routing and filter step of a world-map pin controller, then its style. Every pin of the
// open map runs this each frame, so the controller keeps the place and the style record it found:
// looked up again while not found and when the controller shows another pin (a style change
// alters the record itself).
@addMethod(BaseWorldMapMappinController)
private func VantorelPinStep() {
  let system = VantorelPlacesSystem.Get(GetGameInstance());
  system.OnMapPin(this);
  let mappin = this.m_mappin;
  if !IsDefined(mappin) {
    return;
  }
  let id = mappin.GetNewMappinID();
  if id.value != this.vantorelPinId {
    this.vantorelPinId = id.value;
    this.vantorelPlace = null;
    this.vantorelStyle = null;
  }
  if !IsDefined(this.vantorelPlace) {
    this.vantorelPlace = system.FindByMappin(mappin);
  }
  if !IsDefined(this.vantorelStyle) {
    this.vantorelStyle = system.Registry().Look(id);
  }
  let icon = this.iconWidget;
  if IsDefined(this.vantorelPlace) && IsDefined(icon) {
    icon.SetVisible(system.Shows(this.vantorelPlace));
  }
  VantorelMap.Apply(icon, this.vantorelStyle);
}

// Which foreign markers the map screens draw.
public abstract class VantorelMapMarkers {
  // The modules' own and always-shown pins, pins with custom data, metro stations, the player's
  // custom position, remote players and the factions' and jobs' pins.
  public static func Keep(mappin: ref<IMappin>, variant: gamedataMappinVariant, customData: ref<MappinControllerCustomData>) -> Bool {
    return VantorelMap.IsOurs(mappin) || VantorelMap.IsAlways(mappin) || IsDefined(customData)
      || Equals(variant, gamedataMappinVariant.Zzz17_NCARTVariant)
      || Equals(variant, gamedataMappinVariant.CustomPositionVariant)
      || Equals(variant, gamedataMappinVariant.CPO_RemotePlayerVariant)
      || VantorelJobPins.Keep(variant);
  }

  public static func IsQuestStyle(variant: gamedataMappinVariant) -> Bool {
    switch variant {
      case gamedataMappinVariant.DefaultQuestVariant:
      case gamedataMappinVariant.ExclamationMarkVariant:
      case gamedataMappinVariant.QuestGiverVariant:
      case gamedataMappinVariant.QuestionMarkVariant:
      case gamedataMappinVariant.FixerVariant:
      case gamedataMappinVariant.PoliceGigVariant:
      case gamedataMappinVariant.HuntForPsychoVariant:
      case gamedataMappinVariant.MinorActivityVariant:
      case gamedataMappinVariant.BountyHuntVariant:
      case gamedataMappinVariant.GangWatchVariant:
      case gamedataMappinVariant.OutpostVariant:
      case gamedataMappinVariant.HiddenStashVariant:
      case gamedataMappinVariant.ConvoyVariant:
      case gamedataMappinVariant.SabotageVariant:
      case gamedataMappinVariant.ThieveryVariant:
      case gamedataMappinVariant.RetrievingVariant:
      case gamedataMappinVariant.ClientInDistressVariant:
      case gamedataMappinVariant.DynamicEventVariant:
      case gamedataMappinVariant.WorldEncounterVariant:
      case gamedataMappinVariant.CourierVariant:
      case gamedataMappinVariant.Zzz18_RacingVariant:
      case gamedataMappinVariant.TarotVariant:
      case gamedataMappinVariant.SOSSignalVariant:
      case gamedataMappinVariant.SpeechVariant:
      case gamedataMappinVariant.ConversationVariant:
      case gamedataMappinVariant.PhoneCallVariant:
        return true;
    }
    return false;
  }
}
