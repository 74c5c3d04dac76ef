// The game's map pins: the mappin system keeps every registered pin (its definition record,
// variant, whether it is active and seen through walls) under an id, the pin the player tracks
// for the GPS, and the player's custom-position pin. A world load drops every registered pin, as
// the game's does. The minimap and the in-world markers ask their containers for a profile per pin
// and update the controller of each pin that got one.

enum gamedataMappinVariant {
  Invalid = 0,
  DefaultInteractionVariant = 1,
  DefaultQuestVariant = 2,
  ExclamationMarkVariant = 3,
  QuestGiverVariant = 4,
  QuestionMarkVariant = 5,
  FixerVariant = 6,
  PoliceGigVariant = 7,
  HuntForPsychoVariant = 8,
  MinorActivityVariant = 9,
  BountyHuntVariant = 10,
  GangWatchVariant = 11,
  OutpostVariant = 12,
  HiddenStashVariant = 13,
  ConvoyVariant = 14,
  SabotageVariant = 15,
  ThieveryVariant = 16,
  RetrievingVariant = 17,
  ClientInDistressVariant = 18,
  DynamicEventVariant = 19,
  WorldEncounterVariant = 20,
  CourierVariant = 21,
  Zzz18_RacingVariant = 22,
  TarotVariant = 23,
  SOSSignalVariant = 24,
  SpeechVariant = 25,
  ConversationVariant = 26,
  PhoneCallVariant = 27,
  Zzz04_PreventionVehicleVariant = 28,
  ServicePointMedsVariant = 29,
  GenericRoleVariant = 30,
  Zzz01_CarForPurchaseVariant = 31,
  ServicePointDropPointVariant = 32,
  ServicePointJunkVariant = 33,
  ServicePointClothesVariant = 34,
  ServicePointGunsVariant = 35,
  ServicePointFoodVariant = 36,
  ServicePointTechVariant = 37,
  ServicePointBarVariant = 38,
  ServicePointRipperdocVariant = 39,
  ApartmentVariant = 40,
  Zzz17_NCARTVariant = 41,
  CPO_RemotePlayerVariant = 42,
  CustomPositionVariant = 43,
  CPO_PingGoHereVariant = 44,
  VehicleVariant = 45
}

enum gamedataMappinPhase {
  Undefined = 0,
  UndiscoveredPhase = 1,
  DiscoveredPhase = 2,
  CompletedPhase = 3
}

// The part of "mappin_icons.inkatlas" that draws a variant in a phase.
public abstract class MappinUIUtils {
  public static func MappinToTexturePart(variant: gamedataMappinVariant, phase: gamedataMappinPhase) -> CName {
    return StringToName("mappin_" + IntToString(Cast<Int32>(EnumInt(variant))) + "_" + IntToString(Cast<Int32>(EnumInt(phase))));
  }
}

public struct NewMappinID {
  public let value: Uint64;
}

public struct MappinData {
  public let mappinType: TweakDBID;
  public let variant: gamedataMappinVariant;
  public let active: Bool;
  public let visibleThroughWalls: Bool;
}

// Data a module hangs on a pin for its own controllers.
public class MappinControllerCustomData extends IScriptable {}

public struct MappinUIProfile {
  public let widgetResource: ResRef;
  public let spawn: TweakDBID;
  public let style: TweakDBID;
  public let valid: Bool;
}

public static func MappinUIProfile_None() -> MappinUIProfile {
  let profile: MappinUIProfile;
  return profile;
}

public static func MappinUIProfile_Create(widgetResource: ResRef, spawn: TweakDBID, style: TweakDBID) -> MappinUIProfile {
  let profile: MappinUIProfile;
  profile.widgetResource = widgetResource;
  profile.spawn = spawn;
  profile.style = style;
  profile.valid = true;
  return profile;
}

public class IMappin extends IScriptable {
  private let id: NewMappinID;
  private let data: MappinData;
  private let position: Vector4;
  private let tracked: Bool;
  private let customData: ref<MappinControllerCustomData>;
  // What the minimap and the world markers made of the pin when they first drew it: the game
  // spawns a pin's widget once, and again only when the pin's data changed.
  private let minimapOwner: wref<MinimapContainerController>;
  private let minimapController: ref<BaseMinimapMappinController>;
  private let markerOwner: wref<WorldMappinsContainerController>;
  private let markerShown: Bool;

  // True when the tracking changed.
  public final func SetTracked(on: Bool) -> Bool {
    if this.tracked == on {
      return false;
    }
    this.tracked = on;
    this.Respawn();
    return true;
  }

  // The pin's data changed: the HUD asks for its profile again.
  public final func Respawn() {
    this.minimapOwner = null;
    this.minimapController = null;
    this.markerOwner = null;
  }

  public final func GetNewMappinID() -> NewMappinID {
    return this.id;
  }
  public final func GetVariant() -> gamedataMappinVariant {
    return this.data.variant;
  }
  public final func GetMappinType() -> TweakDBID {
    return this.data.mappinType;
  }
  public final func GetWorldPosition() -> Vector4 {
    return this.position;
  }
  public final func IsActive() -> Bool {
    return this.data.active;
  }
  public final func IsVisibleThroughWalls() -> Bool {
    return this.data.visibleThroughWalls;
  }
  public final func IsPlayerTracked() -> Bool {
    return this.tracked;
  }
  public final func GetCustomData() -> ref<MappinControllerCustomData> {
    return this.customData;
  }
}

public class MappinSystem extends ScriptableSystem {
  private let pins: array<ref<IMappin>>;
  // Counts the changes of the pins and their data, so that the HUD redraws its list only then.
  private let changes: Int32;
  private let lastId: Uint64;
  private let customPosition: ref<IMappin>;
  private let districtName: String;
  private let openMap: ref<WorldMapMenuGameController>;
  private let mapSounds: array<String>;

  public static func Get(game: GameInstance) -> ref<MappinSystem> {
    return GameInstance.GetScriptableSystemsContainer(game).Get(n"MappinSystem") as MappinSystem;
  }

  public final func RegisterMappin(data: MappinData, position: Vector4) -> NewMappinID {
    let pin = new IMappin();
    this.lastId += Cast<Uint64>(1);
    pin.id.value = this.lastId;
    pin.data = data;
    pin.position = position;
    ArrayPush(this.pins, pin);
    this.changes += 1;
    return pin.id;
  }
  public final func UnregisterMappin(id: NewMappinID) {
    let i = ArraySize(this.pins) - 1;
    while i >= 0 {
      if this.pins[i].id.value == id.value {
        ArrayErase(this.pins, i);
        this.changes += 1;
      }
      i -= 1;
    }
  }
  // Null for an id the system does not hold (never registered, or lost with a world load).
  public final func GetMappin(id: NewMappinID) -> ref<IMappin> {
    for pin in this.pins {
      if pin.id.value == id.value {
        return pin;
      }
    }
    return null;
  }
  public final func GetMappins() -> array<ref<IMappin>> {
    return this.pins;
  }
  public final func GetChanges() -> Int32 {
    return this.changes;
  }
  public final func SetMappinCustomData(id: NewMappinID, customData: ref<MappinControllerCustomData>) {
    let pin = this.GetMappin(id);
    if IsDefined(pin) {
      pin.customData = customData;
      pin.Respawn();
      this.changes += 1;
    }
  }

  // The player's own map marker; placed anew at each call.
  public final func SetCustomPositionMappin(position: Vector4) {
    let data: MappinData;
    data.variant = gamedataMappinVariant.CustomPositionVariant;
    data.active = true;
    this.customPosition = this.GetMappin(this.RegisterMappin(data, position));
  }
  public final func GetCustomPositionMappin() -> ref<IMappin> {
    return this.customPosition;
  }
  public final func GetTrackedMappin() -> ref<IMappin> {
    for pin in this.pins {
      if pin.tracked {
        return pin;
      }
    }
    return null;
  }
  public final func TrackMappin(id: NewMappinID) {
    for pin in this.pins {
      if pin.SetTracked(pin.id.value == id.value) {
        this.changes += 1;
      }
    }
  }
  public final func UntrackMappin() {
    for pin in this.pins {
      if pin != this.customPosition && pin.SetTracked(false) {
        this.changes += 1;
      }
    }
  }
  public final func UntrackCustomPositionMappin() {
    if IsDefined(this.customPosition) && this.customPosition.SetTracked(false) {
      this.changes += 1;
    }
  }

  // A new world is streamed in: the pins of the old one are gone.
  public final func DropAllOnWorldLoad() {
    ArrayClear(this.pins);
    this.customPosition = null;
    this.changes += 1;
  }

  // The localised name of the district the player is in; empty when unknown.
  public final func GetCurrentDistrictName() -> String {
    return this.districtName;
  }
  public final func SetCurrentDistrictName(name: String) {
    this.districtName = name;
  }

  // The map screens' interface sounds so far, oldest first.
  public final func GetMapSounds() -> array<String> {
    return this.mapSounds;
  }
  public final func NoteMapSound(sound: String) {
    ArrayPush(this.mapSounds, sound);
  }
  public final func ClearMapSounds() {
    ArrayClear(this.mapSounds);
  }

  public final func GetOpenWorldMap() -> ref<WorldMapMenuGameController> {
    return this.openMap;
  }
  public final func SetOpenWorldMap(map: ref<WorldMapMenuGameController>) {
    this.openMap = map;
  }
}

@addMethod(GameInstance)
public static func GetMappinSystem(self: GameInstance) -> ref<MappinSystem> {
  return MappinSystem.Get(self);
}

// A pin's controller on the minimap; its icon is the root's child "icon".
public class BaseMinimapMappinController extends inkLogicController {
  protected let m_mappin: wref<IMappin>;
  protected let iconWidget: ref<inkImage>;
  protected let m_updates: Int32;
  public final func GetMappin() -> wref<IMappin> {
    return this.m_mappin;
  }
  public final func GetIcon() -> ref<inkImage> {
    return this.iconWidget;
  }
  public final func GetUpdateCount() -> Int32 {
    return this.m_updates;
  }
  protected func OnUpdate() {
    this.m_updates += 1;
  }
}

// The minimap (the game's native "gameuiMinimapContainerController"; the scripts may extend it):
// its widget tree comes up with the HUD (hud_controllers.h), then a profile per pin; a pin
// without one is not drawn.
public native class MinimapContainerController extends inkGameController {
  protected let m_shown: array<ref<BaseMinimapMappinController>>;
  // The pin system's count of changes when the list was drawn; the list is drawn anew after one.
  protected let m_drawn: Bool;
  protected let m_drawnChanges: Int32;
  protected cb func OnInitialize() -> Bool {
    return true;
  }
  protected func CreateMappinUIProfile(mappin: wref<IMappin>, mappinVariant: gamedataMappinVariant, customData: ref<MappinControllerCustomData>) -> MappinUIProfile {
    return MappinUIProfile_Create(r"base\\gameplay\\gui\\widgets\\minimap\\minimap_mappin.inkwidget", t"MappinUISpawnProfile.MediumRange", t"MinimapMappinUIProfile.Default");
  }
  // One frame of the minimap: a pin it has not drawn yet (or whose data changed) asks for its
  // profile and gets its controller, then each drawn pin's controller updates.
  public final func UpdatePins() {
    let system = MappinSystem.Get(GetGameInstance());
    if !this.m_drawn || system.GetChanges() != this.m_drawnChanges {
      this.DrawPins(system);
    }
    for shown in this.m_shown {
      shown.OnUpdate();
    }
  }
  private final func DrawPins(system: ref<MappinSystem>) {
    this.m_drawn = true;
    this.m_drawnChanges = system.GetChanges();
    ArrayClear(this.m_shown);
    for mappin in system.GetMappins() {
      if mappin.minimapOwner != this {
        mappin.minimapOwner = this;
        mappin.minimapController = null;
        if this.CreateMappinUIProfile(mappin, mappin.GetVariant(), mappin.GetCustomData()).valid {
          let controller = new BaseMinimapMappinController();
          controller.m_mappin = mappin;
          controller.iconWidget = new inkImage();
          controller.iconWidget.SetScale(new Vector2(1.0, 1.0));
          mappin.minimapController = controller;
        }
      }
      if IsDefined(mappin.minimapController) {
        ArrayPush(this.m_shown, mappin.minimapController);
      }
    }
  }
  public final func GetShownMappins() -> array<ref<BaseMinimapMappinController>> {
    return this.m_shown;
  }
}

// The markers drawn in the world over each pin.
public class WorldMappinsContainerController extends inkGameController {
  protected let m_shown: array<wref<IMappin>>;
  protected let m_drawn: Bool;
  protected let m_drawnChanges: Int32;
  protected func CreateMappinUIProfile(mappin: wref<IMappin>, mappinVariant: gamedataMappinVariant, customData: ref<MappinControllerCustomData>) -> MappinUIProfile {
    return MappinUIProfile_Create(r"base\\gameplay\\gui\\widgets\\mappins\\world_mappin.inkwidget", t"MappinUISpawnProfile.LongRange", t"WorldMappinUIProfile.Default");
  }
  public final func UpdatePins() {
    let system = MappinSystem.Get(GetGameInstance());
    if this.m_drawn && system.GetChanges() == this.m_drawnChanges {
      return;
    }
    this.m_drawn = true;
    this.m_drawnChanges = system.GetChanges();
    ArrayClear(this.m_shown);
    for mappin in system.GetMappins() {
      if mappin.markerOwner != this {
        mappin.markerOwner = this;
        mappin.markerShown = this.CreateMappinUIProfile(mappin, mappin.GetVariant(), mappin.GetCustomData()).valid;
      }
      if mappin.markerShown {
        ArrayPush(this.m_shown, mappin);
      }
    }
  }
  public final func GetShownMappins() -> array<wref<IMappin>> {
    return this.m_shown;
  }
}

// The HUD's list of the tracked quest's objectives.
public class QuestTrackerGameController extends inkGameController {
  protected cb func OnInitialize() -> Bool {
    this.GetRootWidget().SetVisible(true);
    return true;
  }
}
