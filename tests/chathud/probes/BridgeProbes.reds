module Vantorel.Tests.Bridge

import Vantorel.Rp.*
import Vantorel.Characters.*
import Vantorel.Jobs.VantorelJobHint
import Vantorel.Inventory.*
import Vantorel.Strip.VantorelRpLevel

// The HUD page's bridge as the tests drive it: a fresh bridge for each test that only the test
// ticks, a played character the test names, the player's inventory, and interaction hints that
// are on or off as the test says.
@addMethod(VantorelRpSystem)
public func TestFreshWeb() -> ref<VantorelHudWeb> {
  this.webHud = VantorelHudWeb.Create(this, this.chatHud);
  this.chatHud.SetWeb(this.webHud);
  return this.webHud;
}

@addMethod(VantorelCharacterSystem)
public func TestPlay(name: String, surname: String, publicId: Int32) {
  let character = new VantorelCharacter();
  character.name = name;
  character.surname = surname;
  character.publicId = publicId;
  this.selected = character;
}

@addMethod(VantorelCharacterSystem)
public func TestStopPlaying() {
  this.selected = null;
  this.stageActive = false;
}

@addMethod(VantorelCharacterSystem)
public func TestStage(on: Bool) {
  this.stageActive = on;
}

@addMethod(VantorelHudWeb)
public func TestComputeOn() -> Bool {
  return VantorelHudGame.ComputeOn(this.game);
}

public class TestHint extends VantorelJobHint {
  public let testOn: Bool;
  public let testKey: String;
  public let testTitle: String;
  public let testCaption: String;

  public static func Make(key: String, title: String, caption: String) -> ref<TestHint> {
    let hint = new TestHint();
    hint.testOn = true;
    hint.testKey = key;
    hint.testTitle = title;
    hint.testCaption = caption;
    return hint;
  }

  public func IsOn() -> Bool {
    return this.testOn;
  }
  public func Key() -> String {
    return this.testKey;
  }
  public func Title() -> String {
    return this.testTitle;
  }
  public func Caption() -> String {
    return this.testCaption;
  }
  public func SetWeb(web: Bool) {
    Note("hint " + this.testTitle + " on the page " + (web ? "yes" : "no"));
  }
}

public static func TestGive(record: String, amount: Int32) {
  let player = GetPlayer(GetGameInstance());
  GameInstance.GetTransactionSystem(GetGameInstance()).GiveItem(player, ItemID.FromTDBID(TDBID.Create(record)), amount);
}

// The game puts its crosshair and input hints back to the tier's say.
public static func TestGameResetsEntries() {
  let ui = GameInstance.GetUISystem(GetGameInstance());
  ui.SetHudEntryForcedVisibility(n"crosshair", worlduiEntryVisibility.TierVisibility);
  ui.SetHudEntryForcedVisibility(n"input_hint", worlduiEntryVisibility.TierVisibility);
}

// A server stack of the record, as the inventory's list would hold it, in a quick slot or not
// (index -1).
@addMethod(VantorelServerInventory)
public func TestStack(uid: Int32, record: String, quickIndex: Int32) {
  let item = new VantorelServerItem();
  item.uid = uid;
  item.tdb = record;
  item.qty = 1;
  item.id = ItemID.FromTDBID(TDBID.Create(record));
  ArrayPush(this.items, item);
  if quickIndex >= 0 && quickIndex < ArraySize(this.quick) {
    this.quick[quickIndex] = uid;
  }
}

@addMethod(VantorelServerInventory)
public func TestForgetStacks() {
  ArrayClear(this.items);
  this.ClearQuick();
}

@addMethod(TestHint)
public func TestOff() {
  this.testOn = false;
}

// An ammo counter bound as the game's roster would bind it, and the health bar bound to the
// level as the game's own bar is.
@addMethod(VantorelHudWeb)
public func TestBindPieces() -> ref<inkWidget> {
  let counter = new inkCanvas();
  this.BindAmmoCounter(counter);
  return counter;
}

@addMethod(VantorelHudWeb)
public func TestHealthBarShown() -> Bool {
  let level = VantorelRpLevel.Get(this.game);
  let bar = IsDefined(level) ? level.GetBar() : null;
  return IsDefined(bar) && bar.GetRootWidget().IsVisible() && bar.GetRootWidget().GetOpacity() > 0.99;
}

// The minimap's root with its district and clock texts, bound as the minimap shape binds them.
@addMethod(VantorelHudWeb)
public func TestBindMapLabels() -> ref<inkCanvas> {
  let root = new inkCanvas();
  let place = new inkText();
  place.SetName(n"VantorelMapPlace");
  place.Reparent(root);
  let time = new inkText();
  time.SetName(n"VantorelMapTime");
  time.Reparent(root);
  this.BindMap(root, place, time);
  return root;
}
