module Vantorel.Tests.World

// Seats the local player in the vehicle's driver seat at once, as a held seat looks.
public func TestSeatPlayer(vehicle: ref<VehicleObject>) -> Bool {
  let game = GetGameInstance();
  let data = new MountEventData();
  data.slotName = n"seat_front_left";
  data.mountParentEntityId = vehicle.GetEntityID();
  data.isInstant = true;
  let request = new MountingRequest();
  request.childId = GetPlayer(game).GetEntityID();
  request.mountData = data;
  return GameInstance.GetMountingFacility(game).Mount(request);
}
