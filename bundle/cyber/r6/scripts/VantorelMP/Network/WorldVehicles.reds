module Vantorel.Network.Managers

import Vantorel.Rp.VantorelRpSystem
import Vantorel.Vehicles.VantorelCarLock
import Vantorel.Vehicles.VantorelVehicleSystem
import Vantorel.Camera.VantorelThirdPersonSystem

// The city's cars as server entities: their state lines, their copies' health and damage, who
// sits where, and the street objects cars knock down. Ticks four times a second from the sync.
public class VantorelWorldVehicles extends ScriptableSystem {
  private let cars: array<ref<VantorelWorldVehicle>>;
  // The car the player sits in, as the server knows it; "" on foot.
  private let seatedNetId: String;
  private let seatedEntity: EntityID;
  private let driving: Bool;
  private let breaks: array<ref<VantorelWorldBreak>>;
  private let logLines: Int32;
  // The car camera's perspective when Q went down.
  public let qPerspective: vehicleCameraPerspective;

  public static func Get(game: GameInstance) -> ref<VantorelWorldVehicles> {
    return GameInstance.GetScriptableSystemsContainer(game).Get(n"Vantorel.Network.Managers.VantorelWorldVehicles") as VantorelWorldVehicles;
  }

  private func OnAttach() {
    if VantorelMP_IsActive() {
      GameInstance.GetCallbackSystem(this.GetGameInstance()).RegisterCallback(n"Input/Key", this, n"OnCarKey");
    }
  }

  // A sync line of the cars' kinds, split at "|".
  public func OnPacket(net: ref<NetworkGameSystem>, fields: array<String>) {
    let count = ArraySize(fields);
    if count < 2 {
      return;
    }
    let kind = fields[0];
    if Equals(kind, "WD") {
      this.QueueBreak(fields);
      return;
    }
    let id = fields[1];
    if StrLen(id) == 0 {
      return;
    }
    if Equals(kind, "WV") {
      this.OnCarLine(fields);
      return;
    }
    if Equals(kind, "WVSEAT") {
      this.OnSeatGiven(net, id, count > 2 ? fields[2] : "");
      return;
    }
    if Equals(kind, "WVTAKE") {
      this.MountLater(id, VantorelDriverSeat(), 0.7, 0, 0);
      return;
    }
    if Equals(kind, "WVEJECT") {
      this.OnEject(id, count > 2 ? fields[2] : "");
      return;
    }
    if count < 3 {
      return;
    }
    this.OnStateLine(net, kind, this.Keep(id), fields[2]);
  }

  public func OnTick(net: ref<NetworkGameSystem>) {
    let third = VantorelThirdPersonSystem.Get(this.GetGameInstance());
    if IsDefined(third) {
      third.CarHeadTick();
    }
    for car in this.cars {
      this.TickCar(net, car);
    }
    this.TickBreaks(net);
    this.CheckStillSeated();
  }

  // The car the player sits in, as the server knows it; "" on foot.
  public func SeatedNetId() -> String {
    return this.seatedNetId;
  }

  public func Driving() -> Bool {
    return this.driving;
  }

  public func Find(netId: String) -> ref<VantorelWorldVehicle> {
    for car in this.cars {
      if Equals(car.netId, netId) {
        return car;
      }
    }
    return null;
  }

  public func FindByEntity(entity: ref<Entity>) -> ref<VantorelWorldVehicle> {
    if !IsDefined(entity) {
      return null;
    }
    let id = entity.GetEntityID();
    let net = GameInstance.GetNetworkGameSystem();
    if !VantorelIdSet(id) || !IsDefined(net) {
      return null;
    }
    for car in this.cars {
      if Equals(car.entity, id) || Equals(net.ResolveRemoteEntity(car.netId), id) {
        return car;
      }
    }
    return null;
  }

  public func IsNetworked(vehicle: ref<VehicleObject>) -> Bool {
    let net = GameInstance.GetNetworkGameSystem();
    return IsDefined(vehicle) && IsDefined(net) && net.IsRemoteEntity(vehicle.GetEntityID());
  }

  // Nobody drives the car.
  public func IsParked(entity: ref<Entity>) -> Bool {
    let car = this.FindByEntity(entity);
    return IsDefined(car) && !car.Driven();
  }

  // The nearest loaded owned car that the player holds a key to.
  public func NearestKeyed(position: Vector4, radius: Float) -> ref<VehicleObject> {
    let best: ref<VehicleObject>;
    let bestDistance = radius;
    for car in this.cars {
      let vehicle = this.Loaded(car);
      if IsDefined(vehicle) && Equals(car.kind, "owned") && car.HasKey() {
        let distance = VantorelDistance(vehicle.GetWorldPosition(), position);
        if distance <= bestDistance {
          best = vehicle;
          bestDistance = distance;
        }
      }
    }
    return best;
  }

  public func Loaded(car: ref<VantorelWorldVehicle>) -> ref<VehicleObject> {
    let net = GameInstance.GetNetworkGameSystem();
    if !IsDefined(net) {
      return null;
    }
    return VantorelLoadedCar(net, car.netId);
  }

  public func Keep(netId: String) -> ref<VantorelWorldVehicle> {
    let car = this.Find(netId);
    if IsDefined(car) {
      return car;
    }
    car = VantorelWorldVehicle.Create(netId);
    ArrayPush(this.cars, car);
    return car;
  }

  public func Send(line: String) {
    let rp = VantorelRpSystem.Get(this.GetGameInstance());
    if IsDefined(rp) {
      rp.SendCommand(line);
    }
  }

  public func Tell(text: String) {
    let rp = VantorelRpSystem.Get(this.GetGameInstance());
    if IsDefined(rp) {
      rp.Notify(text, 3.0);
    }
  }

  public func Log(text: String) {
    let net = GameInstance.GetNetworkGameSystem();
    if !IsDefined(net) || this.logLines >= 200 {
      return;
    }
    this.logLines += 1;
    net.Log(text);
  }

  // The car the player sits in now, whichever the server thinks.
  public func Remember(netId: String, entity: EntityID, driving: Bool) {
    this.seatedNetId = netId;
    this.seatedEntity = entity;
    this.driving = driving;
  }

  public func StopDriving() {
    let net = GameInstance.GetNetworkGameSystem();
    if this.driving && IsDefined(net) {
      net.DriveRemote(this.seatedEntity, false);
    }
    this.driving = false;
  }

  public func KnownIds() -> array<String> {
    let ids: array<String>;
    for car in this.cars {
      if car.known {
        ArrayPush(ids, car.netId);
      }
    }
    return ids;
  }

  private func OnCarLine(fields: array<String>) {
    if ArraySize(fields) < 6 {
      return;
    }
    let car = this.Keep(fields[1]);
    let wasLocked = car.Locked();
    let wasKnown = car.known;
    car.uid = StringToInt(fields[2]);
    car.plate = fields[3];
    car.flags = StringToInt(fields[4]);
    car.kind = fields[5];
    car.known = true;
    let color = ArraySize(fields) > 6 ? fields[6] : "";
    if !Equals(color, car.color) {
      car.color = color;
      car.painted = false;
      car.paintTries = 0;
    }
    if wasKnown && wasLocked != car.Locked() {
      let lock = VantorelCarLock.Get(this.GetGameInstance());
      if IsDefined(lock) {
        lock.OnLockChanged(car.netId, car.Locked());
      }
    }
  }

  private func OnStateLine(net: ref<NetworkGameSystem>, kind: String, car: ref<VantorelWorldVehicle>, value: String) {
    if Equals(kind, "WVHP") {
      car.hp = VantorelNumberOr(value, 100.0);
      car.hpReady = false;
      car.hpTicks = 0;
      return;
    }
    if Equals(kind, "WVPART") {
      this.AddPart(car, value);
      return;
    }
    if Equals(kind, "WVGRID") {
      let grid = VantorelDentGrid(value);
      if StrLen(grid) > 0 {
        car.grid = grid;
      }
      return;
    }
    if Equals(kind, "WVGLASS") {
      let mask = VantorelPaneMask(value);
      if mask > 0 {
        car.glass = VantorelJoinBits(car.glass, mask);
      }
      return;
    }
    if Equals(kind, "WVTIRE") {
      car.tires = VantorelJoinBits(car.tires, StringToInt(value));
    }
  }

  private func AddPart(car: ref<VantorelWorldVehicle>, name: String) {
    let part = VantorelGamePart(name);
    if Equals(part, n"None") {
      this.Log("[wv] part " + name + " of " + car.netId + " is not a part name of the game, skipped");
      return;
    }
    if !ArrayContains(car.parts, part) {
      ArrayPush(car.parts, part);
    }
  }

  private func OnSeatGiven(net: ref<NetworkGameSystem>, netId: String, seat: String) {
    let known = IsDefined(this.Find(netId));
    this.Log("[wv] seat " + seat + " in " + netId + " given by the server" + (known ? "" : ", the car is not known here"));
    if StrLen(seat) == 0 {
      return;
    }
    this.MountLocal(netId, StringToName(seat), 0, 0);
  }

  private func OnEject(netId: String, reason: String) {
    if !Equals(netId, this.seatedNetId) {
      return;
    }
    this.StopDriving();
    this.PutOutLater(reason, 0.05);
  }

  private func TickCar(net: ref<NetworkGameSystem>, car: ref<VantorelWorldVehicle>) {
    let vehicle = VantorelLoadedCar(net, car.netId);
    if !IsDefined(vehicle) {
      return;
    }
    let id = vehicle.GetEntityID();
    if !Equals(id, car.entity) {
      car.entity = id;
      car.painted = false;
      car.paintTries = 0;
    }
    this.Paint(car, vehicle);
    VantorelTickHealth(this, car, vehicle);
    VantorelApplyParts(this, car, vehicle);
    if net.ConfigNumber("veh_damage_sync", 1.0) < 0.5 {
      return;
    }
    if this.driving && Equals(car.netId, this.seatedNetId) {
      VantorelReportDents(this, net, car, vehicle);
      VantorelReportTires(this, car, vehicle);
      return;
    }
    VantorelApplyDamage(this, car, vehicle);
  }

  private func Paint(car: ref<VantorelWorldVehicle>, vehicle: ref<VehicleObject>) {
    if car.painted || StrLen(car.color) == 0 || car.paintTries >= 20 {
      return;
    }
    car.paintTries += 1;
    let paints = VantorelVehicleSystem.Get(this.GetGameInstance());
    car.painted = IsDefined(paints) && paints.Paint(vehicle, car.color);
  }

  // A player who left the seat without an unmount event (death, teleport) frees it here.
  private func CheckStillSeated() {
    if StrLen(this.seatedNetId) == 0 {
      return;
    }
    if Equals(VantorelLocalSeat(this.GetGameInstance()), this.seatedEntity) {
      return;
    }
    let netId = this.seatedNetId;
    this.StopDriving();
    this.Remember("", VantorelNoEntity(), false);
    this.Send("/wv_exit " + netId);
  }

  private func QueueBreak(fields: array<String>) {
    if ArraySize(fields) < 7 {
      return;
    }
    let broken = new VantorelWorldBreak();
    broken.id = fields[1];
    broken.component = fields[2];
    broken.x = VantorelNumberOr(fields[3], 0.0);
    broken.y = VantorelNumberOr(fields[4], 0.0);
    broken.z = VantorelNumberOr(fields[5], 0.0);
    broken.speed = VantorelNumberOr(fields[6], 5.0);
    if ArraySize(this.breaks) >= 256 {
      ArrayErase(this.breaks, 0);
    }
    ArrayPush(this.breaks, broken);
  }

  private func TickBreaks(net: ref<NetworkGameSystem>) {
    if net.ConfigNumber("world_destruction", 1.0) < 0.5 {
      ArrayClear(this.breaks);
      return;
    }
    VantorelReportBreaks(this, net);
    this.breaks = VantorelApplyBreaks(this, net, this.breaks);
  }

  public func SeatedVehicle() -> ref<VehicleObject> {
    if !this.driving {
      return null;
    }
    return VantorelAttachedVehicle(GameInstance.FindEntityByID(this.GetGameInstance(), this.seatedEntity));
  }
}

public func VantorelNoEntity() -> EntityID {
  let none: EntityID;
  return none;
}
