module Vantorel.Tests.InventoryScreens

import Vantorel.Inventory.*

// The server inventory's screens as the tests drive them: the state the server would have sent,
// the screens' entry points and what they hold.

// The issued list counts as applied, or not, without a list applied.
@addMethod(VantorelServerInventory)
public func TestSetReady(ready: Bool) {
  this.ready = ready;
}

public func TestInv() -> ref<VantorelServerInventory> {
  return VantorelServerInventory.Get(GetGameInstance());
}

// Fresh screens over an empty state; the issued list applied or not.
public func TestInvFresh(ready: Bool) {
  let inventory = TestInv();
  inventory.screens = VantorelInventoryScreens.Create(inventory);
  inventory.TestSetReady(ready);
  ArrayClear(inventory.items);
  ArrayClear(inventory.uiItems);
  ArrayClear(inventory.contItems);
  inventory.quick = [0, 0, 0, 0, 0];
  inventory.contKind = "none";
  inventory.contTitle = "";
}

// The server issued the stack: a use of it goes to the server.
public func TestInvIssue(uid: Int32, tdb: String) {
  let item = new VantorelServerItem();
  item.uid = uid;
  item.tdb = tdb;
  item.qty = 1;
  item.id = ItemID.FromTDBID(TDBID.Create(tdb));
  ArrayPush(TestInv().items, item);
}

public func TestInvWeights(pockets: Float, pocketsMax: Float, backpack: Float, backpackMax: Float, total: Float, carry: Float) {
  let inventory = TestInv();
  inventory.pocketsKg = pockets;
  inventory.pocketsMax = pocketsMax;
  inventory.backpackKg = backpack;
  inventory.backpackMax = backpackMax;
  inventory.totalKg = total;
  inventory.carryKg = carry;
}

public func TestInvQuick(index: Int32, uid: Int32) {
  TestInv().quick[index] = uid;
}

public func TestInvItem(uid: Int32, tdb: String, qty: Int32, section: String, pos: Int32, slot: String, kg: Float) {
  let item = new VantorelUiItem();
  item.uid = uid;
  item.tdb = tdb;
  item.qty = qty;
  item.section = section;
  item.pos = pos;
  item.slot = slot;
  item.kg = kg;
  if Equals(section, "cont") {
    ArrayPush(TestInv().contItems, item);
  } else {
    ArrayPush(TestInv().uiItems, item);
  }
}

public func TestInvCont(kind: String, title: String, kg: Float, max: Float, readOnly: Bool) {
  let inventory = TestInv();
  inventory.contKind = kind;
  inventory.contTitle = title;
  inventory.contKg = kg;
  inventory.contMax = max;
  inventory.contReadOnly = readOnly;
}

public func TestInvOpen(tab: String) {
  TestInv().screens.Open(tab);
}

public func TestInvClose() {
  TestInv().screens.Close();
}

// "closed", "web" or "ink".
public func TestInvShown() -> String {
  let screens = TestInv().screens;
  if screens.IsWebOpen() {
    return "web";
  }
  return screens.IsOpen() ? "ink" : "closed";
}

public func TestInvWeb(event: String, payload: String) {
  TestInv().OnWeb(event, payload);
}

public func TestInvOnState() {
  TestInv().screens.OnState();
}

public func TestInvOnCont() {
  TestInv().screens.OnCont();
}

public func TestInvMessage(text: String) -> Bool {
  return TestInv().screens.ShowMessage(text);
}

public func TestInvWebOff(off: Bool) {
  TestInv().screens.SetWebEnabled(!off);
}

public func TestInvState() -> String {
  return VantorelInventoryJson.State(TestInv());
}

public func TestInvContJson() -> String {
  return VantorelInventoryJson.Cont(TestInv());
}

public func TestInvText(text: String) -> String {
  return VantorelInventoryJson.Text(text);
}

public func TestInvCategory(tdb: String) -> String {
  return VantorelInventoryJson.Category(tdb);
}

// The figure's widget as the host left it: "hidden", or "scale pivotY translationY".
public func TestInvWidget(widget: ref<inkWidget>) -> String {
  if !widget.IsVisible() {
    return "hidden";
  }
  let scale = widget.GetScale();
  let pivot = widget.GetRenderTransformPivot();
  return FloatToStringPrec(scale.X, 2) + " " + FloatToStringPrec(pivot.X, 2) + "," + FloatToStringPrec(pivot.Y, 2) + " "
    + FloatToStringPrec(widget.GetTranslation().Y, 0);
}

// The display resolution as the ink menu reads it from the game's settings; "none" without it.
public func TestInvSetting(group: CName, name: CName) -> String {
  let setting = GameInstance.GetSettingsSystem(GetGameInstance()).GetVar(group, name) as ConfigVarListString;
  return IsDefined(setting) ? setting.GetValue() : "none";
}
