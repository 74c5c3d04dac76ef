module Vantorel.Tests.Inventory

import Vantorel.Inventory.*

// The server inventory and the player's equipment as the tests read and drive them.

public func TestSystem() -> ref<VantorelServerInventory> {
  return VantorelServerInventory.Get(GetGameInstance());
}

public func TestReady() -> Bool {
  return TestSystem().IsReady();
}

public func TestIssuedCount() -> Int32 {
  return ArraySize(TestSystem().items);
}

// "uid|tdb|qty|slot|pending use" (the use empty when none waits).
public func TestIssued(index: Int32) -> String {
  let item = TestSystem().items[index];
  let pending = Equals(item.pendingUse, n"") ? "" : NameToString(item.pendingUse);
  return IntToString(item.uid) + "|" + item.tdb + "|" + IntToString(item.qty) + "|" + item.slot + "|" + pending;
}

// "uid|tdb|qty|section|pos|slot|kg" of the screens' stacks (or the container's), joined by ";".
public func TestShown(container: Bool) -> String {
  let system = TestSystem();
  let items = container ? system.contItems : system.uiItems;
  let text = "";
  for item in items {
    if StrLen(text) > 0 {
      text += ";";
    }
    text += IntToString(item.uid) + "|" + item.tdb + "|" + IntToString(item.qty) + "|" + item.section + "|" + IntToString(item.pos)
      + "|" + item.slot + "|" + FloatToStringPrec(item.kg, 2);
  }
  return text;
}

// "pockets kg/max|backpack kg/max|total kg/carry kg|quick uids".
public func TestWeights() -> String {
  let system = TestSystem();
  let quick = "";
  for uid in system.quick {
    quick += (StrLen(quick) > 0 ? "," : "") + IntToString(uid);
  }
  return FloatToStringPrec(system.pocketsKg, 1) + "/" + FloatToStringPrec(system.pocketsMax, 1) + "|" + FloatToStringPrec(system.backpackKg, 1)
    + "/" + FloatToStringPrec(system.backpackMax, 1) + "|" + FloatToStringPrec(system.totalKg, 1) + "/" + FloatToStringPrec(system.carryKg, 1)
    + "|" + quick;
}

// "kind|title|kg/max|read-only".
public func TestContainer() -> String {
  let system = TestSystem();
  return system.contKind + "|" + system.contTitle + "|" + FloatToStringPrec(system.contKg, 1) + "/" + FloatToStringPrec(system.contMax, 1)
    + "|" + (system.contReadOnly ? "ro" : "rw");
}

public func TestItem(record: String) -> ItemID {
  return ItemID.FromTDBID(TDBID.Create(record));
}

public func TestWornAt(record: String, area: String, index: Int32) -> Bool {
  let player = GetPlayer(GetGameInstance());
  let worn = EquipmentSystem.GetInstance(player).GetItemInEquipSlot(player, TestSystem().AreaOf(area), index);
  return Equals(worn, TestItem(record));
}

public func TestWorn(record: String) -> Bool {
  let player = GetPlayer(GetGameInstance());
  return EquipmentSystem.GetInstance(player).IsEquipped(player, TestItem(record));
}

// The game's own requests, as its inventory screen queues them.
public func TestGameEquip(record: String, index: Int32) {
  let player = GetPlayer(GetGameInstance());
  let request = new EquipRequest();
  request.owner = player;
  request.itemID = TestItem(record);
  request.slotIndex = index;
  EquipmentSystem.GetInstance(player).QueueRequest(request);
}

public func TestGameUnequip(area: String, index: Int32) {
  let player = GetPlayer(GetGameInstance());
  let request = new UnequipRequest();
  request.owner = player;
  request.areaType = TestSystem().AreaOf(area);
  request.slotIndex = index;
  EquipmentSystem.GetInstance(player).QueueRequest(request);
}

// "x,y,z|yaw" of each dropped bag shown, joined by ";", in the order the world lists them.
public func TestBags() -> String {
  let text = "";
  for bag in GameInstance.GetDynamicEntitySystem(GetGameInstance()).GetTagged(n"VantorelDrop") {
    let place = bag.GetWorldPosition();
    let yaw = Quaternion.ToEulerAngles(bag.GetWorldOrientation()).Yaw;
    if StrLen(text) > 0 {
      text += ";";
    }
    text += FloatToStringPrec(place.X, 0) + "," + FloatToStringPrec(place.Y, 0) + "," + FloatToStringPrec(place.Z, 0) + "|"
      + FloatToStringPrec(yaw, 0);
  }
  return text;
}

public func TestDimension() {
  TestSystem().OnDimension();
}
