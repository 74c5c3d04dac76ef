module Vantorel.Tests.InventoryMenu

import Vantorel.Inventory.*

// The inventory system's screen state as the server would have left it, and the ink menu over
// it, for the tests.

public func TestInventory() -> ref<VantorelServerInventory> {
  return VantorelServerInventory.Get(GetGameInstance());
}

// Empty stacks, quick slots and weights, and no container.
public func TestClearState() {
  let system = TestInventory();
  ArrayClear(system.uiItems);
  ArrayClear(system.contItems);
  ArrayClear(system.quick);
  let i = 0;
  while i < 5 {
    ArrayPush(system.quick, 0);
    i += 1;
  }
  system.contKind = "none";
  system.contTitle = "";
  system.contReadOnly = false;
  system.contKg = 0.0;
  system.contMax = 0.0;
}

public func TestSetWeights(pocketsKg: Float, pocketsMax: Float, backpackKg: Float, backpackMax: Float, totalKg: Float, carryKg: Float) {
  let system = TestInventory();
  system.pocketsKg = pocketsKg;
  system.pocketsMax = pocketsMax;
  system.backpackKg = backpackKg;
  system.backpackMax = backpackMax;
  system.totalKg = totalKg;
  system.carryKg = carryKg;
}

// A stack of the player's, or of the container for the section "cont".
public func TestAddStack(uid: Int32, tdb: String, qty: Int32, section: String, pos: Int32, slot: String, kg: Float) {
  let item = new VantorelUiItem();
  item.uid = uid;
  item.tdb = tdb;
  item.qty = qty;
  item.section = section;
  item.pos = pos;
  item.slot = slot;
  item.kg = kg;
  let system = TestInventory();
  if Equals(section, "cont") {
    ArrayPush(system.contItems, item);
  } else {
    ArrayPush(system.uiItems, item);
  }
}

public func TestSetQuick(slot: Int32, uid: Int32) {
  TestInventory().quick[slot] = uid;
}

public func TestSetContainer(kind: String, title: String, kg: Float, max: Float, readOnly: Bool) {
  let system = TestInventory();
  system.contKind = kind;
  system.contTitle = title;
  system.contKg = kg;
  system.contMax = max;
  system.contReadOnly = readOnly;
}

// The menu queued to the UI system; it shows at the next frame.
public func TestOpenMenu(tab: String) -> ref<VantorelInventoryMenu> {
  let menu = VantorelInventoryMenu.Create(TestInventory(), tab);
  GameInstance.GetUISystem(GetGameInstance()).QueueEvent(ShowCustomPopupEvent.Create(menu));
  return menu;
}

public func TestCut(text: String, max: Int32) -> String {
  return VantorelMenuText.Bytes(text, max);
}

public func TestCutWords(text: String, max: Int32) -> String {
  return VantorelMenuText.Words(text, max);
}

public func TestGrouped(value: Int32) -> String {
  return VantorelMenuText.Grouped(value);
}

// The uid of the stack a cell shows; 0 for an empty cell, -1 for no such cell.
public func TestUidIn(menu: ref<VantorelInventoryMenu>, zone: String, index: Int32) -> Int32 {
  let cell = menu.Cell(zone, index);
  if !IsDefined(cell) {
    return -1;
  }
  return cell.IsFilled() ? cell.item.uid : 0;
}
