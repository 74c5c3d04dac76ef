module Vantorel.Tests.World

import Vantorel.Rp.VantorelAdminSystem
import Vantorel.World.VantorelGarage

// A character or car spawned by the dynamic entity system, as the modules spawn their own.
public func TestSpawnManaged(record: TweakDBID, position: Vector4) -> EntityID {
  let spec = new DynamicEntitySpec();
  spec.recordID = record;
  spec.position = position;
  return GameInstance.GetDynamicEntitySystem(GetGameInstance()).CreateEntity(spec);
}

// A character sits in the vehicle's front passenger seat at once.
public func TestSeatPassenger(character: ref<GameObject>, vehicle: ref<VehicleObject>) -> Bool {
  let seat = new MountEventData();
  seat.slotName = n"seat_front_right";
  seat.mountParentEntityId = vehicle.GetEntityID();
  seat.isInstant = true;
  let mount = new MountingRequest();
  mount.childId = character.GetEntityID();
  mount.mountData = seat;
  return GameInstance.GetMountingFacility(GetGameInstance()).Mount(mount);
}

// The game puts items into a character's inventory.
public func TestGiveItem(character: ref<GameObject>, record: TweakDBID, amount: Int32) -> Bool {
  return GameInstance.GetTransactionSystem(GetGameInstance()).GiveItem(character, ItemID.FromTDBID(record), amount);
}

// The owned vehicles as the vehicle system hands them over (empty texts left out).
public func TestSetOwned(first: String, second: String) {
  let owned: array<String>;
  if StrLen(first) > 0 {
    ArrayPush(owned, first);
  }
  if StrLen(second) > 0 {
    ArrayPush(owned, second);
  }
  VantorelGarage.Get(GetGameInstance()).SetOwned(owned);
}

// The dialogue's choices as the game offers them: that many hubs.
public func TestOfferChoices(dialogue: ref<dialogWidgetGameController>, hubs: Int32) {
  let data: DialogChoiceHubs;
  let i = 0;
  while i < hubs {
    let hub: DialogChoiceHub;
    hub.title = "hub " + IntToString(i);
    ArrayPush(data.choiceHubs, hub);
    i += 1;
  }
  dialogue.UpdateDialogsData(data);
}

// The admin's noclip flight as the test sets it.
public static native func TestNoclip() -> Bool;

@wrapMethod(VantorelAdminSystem)
public func IsNoclip() -> Bool {
  return TestNoclip();
}
