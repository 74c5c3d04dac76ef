module Vantorel.Network.Managers

// Who sits where in the server's cars: sitting down asks the server, the driver simulates the car
// here, getting out frees the seat.

// Whether the car has the seat: a car without occupant slots is taken to have every seat.
@addMethod(VehicleObject)
public func VantorelHasSeat(seat: CName) -> Bool {
  for component in this.ListComponents() {
    let slots = component as SlotComponent;
    if IsDefined(slots) && Equals(slots.GetName(), n"OccupantSlots") {
      return slots.GetSlotWorldPosition(seat).W > 0.0;
    }
  }
  return true;
}

// Mounts the player once the car's copy is loaded and the player is free.
public class VantorelWorldMount extends DelayCallback {
  public let cars: wref<VantorelWorldVehicles>;
  public let netId: String;
  public let seat: CName;
  public let tries: Int32;
  public let waits: Int32;

  public func Call() {
    let cars = this.cars;
    if IsDefined(cars) {
      cars.MountLocal(this.netId, this.seat, this.tries, this.waits);
    }
  }
}

// Puts the player out of the car at once, with the server's reason.
public class VantorelWorldLeave extends DelayCallback {
  public let cars: wref<VantorelWorldVehicles>;
  public let text: String;

  public func Call() {
    let cars = this.cars;
    if IsDefined(cars) {
      cars.PutOut(this.text);
    }
  }
}

@addMethod(VantorelWorldVehicles)
public func PutOut(text: String) {
  let player = GetPlayer(this.GetGameInstance());
  if !IsDefined(player) {
    return;
  }
  let request = new UnmountingRequest();
  request.childId = player.GetEntityID();
  request.isInstant = true;
  GameInstance.GetMountingFacility(this.GetGameInstance()).Unmount(request);
  if StrLen(text) > 0 {
    this.Tell(text);
  }
}

@addMethod(VantorelWorldVehicles)
public func PutOutLater(text: String, delay: Float) {
  let out = new VantorelWorldLeave();
  out.cars = this;
  out.text = text;
  NetworkGameSystem.Later(this.GetGameInstance(), out, delay);
}

@addMethod(VantorelWorldVehicles)
public func OnLocalMount(vehicle: ref<VehicleObject>, seat: CName) {
  let car = this.FindByEntity(vehicle);
  if !IsDefined(car) {
    return;
  }
  let driverSeat = Equals(seat, VantorelDriverSeat());
  if car.Locked() && !car.HasKey() {
    this.PutOutLater("Машина закрыта", 0.3);
    return;
  }
  if driverSeat && Equals(this.SeatedNetId(), car.netId) && !this.Driving() {
    this.Log("[wv] slid to the driver seat of " + car.netId + ", the server keeps the passenger seat");
    return;
  }
  if driverSeat && (!car.HasKey() || car.Driven()) {
    this.PutOutLater("", 0.3);
    this.Send("/wv_seat " + car.netId);
    return;
  }
  this.StopDriving();
  this.Remember(car.netId, vehicle.GetEntityID(), driverSeat);
  if driverSeat {
    GameInstance.GetNetworkGameSystem().DriveRemote(vehicle.GetEntityID(), true);
  }
  this.Send("/wv_enter " + car.netId + " " + NameToString(seat));
}

@addMethod(VantorelWorldVehicles)
public func OnLocalUnmount(vehicle: ref<VehicleObject>) {
  let car = this.FindByEntity(vehicle);
  if !IsDefined(car) || !Equals(car.netId, this.SeatedNetId()) {
    return;
  }
  this.StopDriving();
  this.Remember("", VantorelNoEntity(), false);
  this.Send("/wv_exit " + car.netId);
}

// True when the use is handled here and the game's own action is dropped.
@addMethod(VantorelWorldVehicles)
public func HandleDoorUse(vehicle: ref<VehicleObject>, slot: CName) -> Bool {
  if !this.IsNetworked(vehicle) {
    return false;
  }
  if StrLen(this.SeatedNetId()) > 0 {
    return true;
  }
  let car = this.FindByEntity(vehicle);
  let game = this.GetGameInstance();
  let empty = !VantorelSomebodySits(game, vehicle);
  if !IsDefined(car) {
    if !empty {
      this.Tell("Машина занята");
      return true;
    }
    return false;
  }
  if car.IsTraffic() {
    this.Send("/wv_take " + car.netId);
    return true;
  }
  if car.Locked() && !car.HasKey() {
    this.Tell("Машина закрыта");
    return true;
  }
  let driverSeat = Equals(slot, VantorelDriverSeat());
  if car.HasKey() && !car.Driven() && (driverSeat || empty) {
    if empty {
      return false;
    }
    this.MountLocal(car.netId, slot, 0, 0);
    return true;
  }
  if driverSeat || Equals(slot, n"None") {
    this.Send("/wv_seat " + car.netId);
  } else {
    this.Send("/wv_seat " + car.netId + " " + NameToString(slot));
  }
  return true;
}

// A door that the game opens by force: the same as using it.
@addMethod(VantorelWorldVehicles)
public func ForceDoorUse(vehicle: ref<VehicleObject>, slot: CName) {
  this.HandleDoorUse(vehicle, slot);
}

@addMethod(VantorelWorldVehicles)
public func RequestPassenger() {
  let game = this.GetGameInstance();
  let player = GetPlayer(game);
  if !IsDefined(player) || IsDefined(GetMountedVehicle(player)) {
    return;
  }
  let nearest = "";
  let best = 6.0;
  let net = GameInstance.GetNetworkGameSystem();
  let candidates = this.KnownIds();
  for netId in candidates {
    let vehicle = VantorelLoadedCar(net, netId);
    if IsDefined(vehicle) {
      let distance = VantorelDistance(vehicle.GetWorldPosition(), player.GetWorldPosition());
      if distance <= best {
        best = distance;
        nearest = netId;
      }
    }
  }
  this.Send(StrLen(nearest) > 0 ? "/wv_seat " + nearest : "/wv_seat");
}

// A car just spawned for the player: true once its copy is loaded and the mount was asked for.
@addMethod(VantorelWorldVehicles)
public func MountInto(netId: String, seat: CName) -> Bool {
  let net = GameInstance.GetNetworkGameSystem();
  if !IsDefined(net) || !IsDefined(VantorelLoadedCar(net, netId)) {
    return false;
  }
  this.MountLocal(netId, seat, 0, 0);
  return true;
}

@addMethod(VantorelWorldVehicles)
public func MountLocal(netId: String, seat: CName, tries: Int32, waits: Int32) {
  let game = this.GetGameInstance();
  let net = GameInstance.GetNetworkGameSystem();
  let player = GetPlayer(game);
  if !IsDefined(net) || !IsDefined(player) {
    return;
  }
  let vehicle = VantorelLoadedCar(net, netId);
  if !IsDefined(vehicle) {
    if tries >= 30 {
      this.Tell("Машина не прогрузилась, попробуйте ещё раз");
      return;
    }
    if tries == 0 {
      this.Tell("Машина ещё прогружается, сейчас сядем");
    }
    this.MountLater(netId, seat, 0.5, tries + 1, waits);
    return;
  }
  let current = GetMountedVehicle(player);
  if IsDefined(current) && !Equals(current.GetEntityID(), vehicle.GetEntityID()) {
    if waits >= 8 {
      this.Log("[wv] still seated in another car, seat in " + netId + " given up");
      return;
    }
    this.MountLater(netId, seat, 0.5, tries, waits + 1);
    return;
  }
  let free = VantorelFreeSeat(game, vehicle, seat);
  if Equals(free, n"None") {
    this.Tell(vehicle.IsBike() ? "На мотоцикле нет пассажирского места" : "Свободных мест нет");
    return;
  }
  let data = new MountEventData();
  data.slotName = free;
  data.mountParentEntityId = vehicle.GetEntityID();
  data.isInstant = false;
  let request = new MountingRequest();
  request.childId = player.GetEntityID();
  request.mountData = data;
  GameInstance.GetMountingFacility(game).Mount(request);
}

@addMethod(VantorelWorldVehicles)
public func MountLater(netId: String, seat: CName, delay: Float, tries: Int32, waits: Int32) {
  let mount = new VantorelWorldMount();
  mount.cars = this;
  mount.netId = netId;
  mount.seat = seat;
  mount.tries = tries;
  mount.waits = waits;
  NetworkGameSystem.Later(this.GetGameInstance(), mount, delay);
}

// "j" asks for a seat, any other key cycles the passenger camera.
@addMethod(VantorelWorldVehicles)
public func BenchKey(key: String) {
  if Equals(key, "j") {
    this.RequestPassenger();
    return;
  }
  this.CyclePassengerCamera();
}

// The wanted seat when the car has it free, else the first free passenger seat; None for none.
public func VantorelFreeSeat(game: GameInstance, vehicle: ref<VehicleObject>, seat: CName) -> CName {
  let id = vehicle.GetEntityID();
  if vehicle.VantorelHasSeat(seat) && !VehicleComponent.IsSlotOccupied(game, id, seat) {
    return seat;
  }
  for other in [n"seat_front_right", n"seat_back_left", n"seat_back_right"] {
    if vehicle.VantorelHasSeat(other) && !VehicleComponent.IsSlotOccupied(game, id, other) {
      return other;
    }
  }
  return n"None";
}

public func VantorelSomebodySits(game: GameInstance, vehicle: ref<VehicleObject>) -> Bool {
  let id = vehicle.GetEntityID();
  for seat in [n"seat_front_left", n"seat_front_right", n"seat_back_left", n"seat_back_right"] {
    if VehicleComponent.IsSlotOccupied(game, id, seat) {
      return true;
    }
  }
  return false;
}
