// The game's single-player layer that a server session cuts: the hub menu and its shortcuts,
// the HUD's notices and tutorials, quickhacks, experience, perks, crafting, stashes and arcade
// machines. Each method here is the game's, raised by the game by name.

enum HubMenuItems {
  None = 0,
  Inventory = 1,
  Map = 2,
  Journal = 3,
  Character = 4,
  Crafting = 5,
  Stats = 6,
  Cyberware = 7,
  Codex = 8,
  Shards = 9,
  Tarot = 10,
  Phone = 11,
  Backpack = 12,
  Gallery = 13,
}

// Builds the hub menu's list, item by item.
public native class MenuDataBuilder extends IScriptable {
  private let menus: array<CName>;
  public func Add(identifier: HubMenuItems, fullscreenName: CName, labelKey: CName) -> ref<MenuDataBuilder> {
    ArrayPush(this.menus, fullscreenName);
    return this;
  }
  // The screens the list offers, in order.
  public func GetMenus() -> array<CName> {
    return this.menus;
  }
}

// The hub menu: the screen it shows.
public native class MenuScenario_HubMenu extends IScriptable {
  private let current: CName;
  protected cb func OnOpenMenu(menuName: CName) -> Bool {
    this.current = menuName;
    return true;
  }
  public func GetCurrentMenu() -> CName {
    return this.current;
  }
}

// The HUD's parts that show the game's progression, notices and hints.
public native class netChargesWidgetGameController extends inkGameController {
  protected cb func OnInitialize() -> Bool {
    return true;
  }
}

public native class NetRunnerChargesGameController extends inkGameController {
  protected cb func OnInitialize() -> Bool {
    return true;
  }
}

public native class QuestListGameController extends inkGameController {
  protected cb func OnInitialize() -> Bool {
    return true;
  }
}

public native class QuestUpdateGameController extends inkGameController {
  protected cb func OnInitialize() -> Bool {
    return true;
  }
}

public native class ScannerHintInkGameController extends inkGameController {
  protected cb func OnInitialize() -> Bool {
    return true;
  }
}

public native class LevelUpGameController extends inkGameController {
  protected cb func OnInitialize() -> Bool {
    return true;
  }
}

public native class CharacterLevelUpGameController extends inkGameController {
  protected cb func OnInitialize() -> Bool {
    return true;
  }
}

public native class NewCodexEntryGameController extends inkGameController {
  protected cb func OnInitialize() -> Bool {
    return true;
  }
}

public native class ShardNotificationController extends inkGameController {
  protected cb func OnInitialize() -> Bool {
    return true;
  }
}

public native class TutorialMainController extends inkGameController {
  protected cb func OnInitialize() -> Bool {
    return true;
  }
}

// The quickhack wheel: it opens on a started quickhack and uploads the chosen one.
public native class QuickhacksListGameController extends inkGameController {
  protected cb func OnInitialize() -> Bool {
    return true;
  }
  protected cb func OnQuickhackStarted(started: Bool) -> Bool {
    return true;
  }
  private func ApplyQuickHack() -> Bool {
    return true;
  }
}

// A tutorial popup pauses the game and holds the input until it is closed.
public native class TutorialPopupGameController extends inkGameController {
  private let open: Bool;
  protected cb func OnInitialize() -> Bool {
    this.open = true;
    return true;
  }
  protected func CloseTutorial() {
    this.open = false;
  }
  public func IsTutorialOpen() -> Bool {
    return this.open;
  }
}

// A proficiency of the player gained experience or a level.
public native class ProficiencyProgressEvent extends Event {}

// The HUD's notices of money, items and proficiencies: each one pushed shows. The engine raises
// them as the player gains items, money or experience.
public native class ItemsNotificationQueue extends inkGameController {
  private let shown: Int32;
  protected cb func OnPlayerAttach(playerPuppet: ref<GameObject>) -> Bool {
    return true;
  }
  public func PushCurrencyNotification(diff: Int32, total: Uint32) {
    this.shown += 1;
  }
  public func PushItemNotification(itemID: ItemID, itemRarity: CName) {
    this.shown += 1;
  }
  protected cb func OnCharacterProficiencyUpdated(evt: ref<ProficiencyProgressEvent>) -> Bool {
    this.shown += 1;
    return true;
  }
  public func GetShownNotices() -> Int32 {
    return this.shown;
  }
}

public native class ProgressionWidgetGameController extends inkGameController {
  protected cb func OnPlayerAttach(playerPuppet: ref<GameObject>) -> Bool {
    return true;
  }
}

public native class LevelUpNotificationQueue extends inkGameController {
  protected cb func OnPlayerAttach(playerPuppet: ref<GameObject>) -> Bool {
    return true;
  }
}

enum gamedataProficiencyType {
  Level = 0,
  StreetCred = 1,
  Assault = 2,
}

// The player's attributes.
enum gamedataStatType {
  Reflexes = 0,
  TechnicalAbility = 1,
  Cool = 2,
  Intelligence = 3,
  Strength = 4,
}

enum gamedataDevelopmentPointType {
  Attribute = 0,
  Primary = 1,
  Secondary = 2,
  Espionage = 3,
}

// Why a level was set, for the game's telemetry.
enum telemetryLevelGainReason {
  Gameplay = 0,
  Ignore = 1,
}

// The player's experience, perks, attributes, proficiency levels and development points. A fresh
// character has every attribute at 3, every level at 1 and 7 attribute points.
public native class PlayerDevelopmentData extends IScriptable {
  private let experience: Int32;
  private let perks: Int32;
  private let attributes: array<Float>;
  private let levels: array<Int32>;
  private let points: array<Int32>;
  private let freshened: Bool;

  private func Freshen() {
    if this.freshened {
      return;
    }
    this.freshened = true;
    ArrayClear(this.attributes);
    ArrayClear(this.levels);
    ArrayClear(this.points);
    let i = 0;
    while i < 5 {
      ArrayPush(this.attributes, 3.0);
      i += 1;
    }
    i = 0;
    while i < 3 {
      ArrayPush(this.levels, 1);
      i += 1;
    }
    ArrayPush(this.points, 7);
    ArrayPush(this.points, 0);
    ArrayPush(this.points, 0);
    ArrayPush(this.points, 0);
  }
  public func ResetNewPerks() {
    this.perks = 0;
  }
  public func SetAttribute(type: gamedataStatType, value: Float) {
    this.Freshen();
    this.attributes[EnumInt(type)] = value;
  }
  public func GetAttribute(type: gamedataStatType) -> Float {
    this.Freshen();
    return this.attributes[EnumInt(type)];
  }
  // Every proficiency back to level 1, its experience gone.
  public func ResetAllProficiencies() {
    this.Freshen();
    let i = 0;
    while i < ArraySize(this.levels) {
      this.levels[i] = 1;
      i += 1;
    }
    this.experience = 0;
  }
  public func SetLevel(type: gamedataProficiencyType, level: Int32, telemetryGainReason: telemetryLevelGainReason) {
    this.Freshen();
    this.levels[EnumInt(type)] = level;
  }
  public func GetProficiencyLevel(type: gamedataProficiencyType) -> Int32 {
    this.Freshen();
    return this.levels[EnumInt(type)];
  }
  public func SetDevelopmentPoints(type: gamedataDevelopmentPointType, amount: Int32) {
    this.Freshen();
    this.points[EnumInt(type)] = amount;
  }
  public func GetDevelopmentPoints(type: gamedataDevelopmentPointType) -> Int32 {
    this.Freshen();
    return this.points[EnumInt(type)];
  }
  public func AddExperience(amount: Int32, type: gamedataProficiencyType, isDebug: Bool) {
    this.Progress(amount);
  }
  public func QueueCombatExperience(amount: Int32, type: gamedataProficiencyType) {
    this.Progress(amount);
  }
  // The HUD hears of each gain through the UI system.
  private func Progress(amount: Int32) {
    this.experience += amount;
    if amount > 0 {
      GameInstance.GetUISystem(GetGameInstance()).QueueEvent(new ProficiencyProgressEvent());
    }
  }
  public func BuyNewPerk(perk: CName, forced: Bool) -> Bool {
    this.perks += 1;
    return true;
  }
  public func GetExperience() -> Int32 {
    return this.experience;
  }
  public func GetPerkCount() -> Int32 {
    return this.perks;
  }
}

// Keeps the player's development data, for the game it lives in.
public class PlayerDevelopmentSystem extends ScriptableSystem {
  private let data: ref<PlayerDevelopmentData>;

  public static func GetData(owner: ref<GameObject>) -> ref<PlayerDevelopmentData> {
    let system = GameInstance.GetScriptableSystemsContainer(owner.GetGame()).Get(n"PlayerDevelopmentSystem") as PlayerDevelopmentSystem;
    if !IsDefined(system.data) {
      system.data = new PlayerDevelopmentData();
    }
    return system.data;
  }
}

public native class CraftItemRequest extends IScriptable {}

public native class UpgradeItemRequest extends IScriptable {}

public native class CraftingSystem extends ScriptableSystem {
  private let done: Int32;
  private func OnCraftItemRequest(request: ref<CraftItemRequest>) {
    this.done += 1;
  }
  private func OnUpgradeItemRequest(request: ref<UpgradeItemRequest>) {
    this.done += 1;
  }
  // Crafts and upgrades carried out.
  public func GetDoneRequests() -> Int32 {
    return this.done;
  }
}

// Devices' persistent states: whether the device offers the player its interactions.
public native class ScriptableDeviceComponentPS extends IScriptable {
  public func GetActions() -> Bool {
    return true;
  }
  // Whether the user may use the device without a key or a code; only a device's own kinds say yes.
  public func IsUserAuthorized(user: EntityID) -> Bool {
    return false;
  }
}

public native class StashControllerPS extends ScriptableDeviceComponentPS {
  public func GetActions() -> Bool {
    return true;
  }
}

public native class DropPointControllerPS extends ScriptableDeviceComponentPS {
  public func GetActions() -> Bool {
    return true;
  }
}

public native class ArcadeMachineControllerPS extends ScriptableDeviceComponentPS {
  public func GetActions() -> Bool {
    return true;
  }
}

public native class OpenStash extends Event {}

// The player's stash: the event opens its inventory.
public native class Stash extends IScriptable {
  protected cb func OnOpenStash(evt: ref<OpenStash>) -> Bool {
    return true;
  }
}
