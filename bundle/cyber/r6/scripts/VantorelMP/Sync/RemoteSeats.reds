module Vantorel.Network.Managers

// The seat lines and keeping remote players' copies seated: each sync tick checks every seat
// record against the copy and its vehicle, and seats, retries or replaces the copy.

@addMethod(VantorelRemoteSync)
private func FreshSeating(net: ref<NetworkGameSystem>) -> Bool {
  return net.ConfigNumber("copydrive_ai", 1.0) < 0.5 && net.ConfigNumber("copy_mount_fresh", 1.0) > 0.5;
}

@addMethod(VantorelRemoteSync)
private func MarkFresh(net: ref<NetworkGameSystem>, mount: ref<VantorelRemoteMount>, stale: EntityID) {
  net.SetPuppetMounted(mount.puppetNetId, true);
  mount.fresh = true;
  mount.freshTicks = 0;
  mount.staleId = stale;
}

@addMethod(VantorelRemoteSync)
private func OnMountLine(net: ref<NetworkGameSystem>, player: String, vehicle: String, seat: String, entering: Bool) {
  let fresh = this.FreshSeating(net);
  let mount = this.FindMount(player);
  if IsDefined(mount) && mount.mounted && !Equals(mount.vehicleNetId, vehicle) {
    // Another car: a new record, so that the old one does not take the player's later lines.
    this.Release(net, mount);
    ArrayRemove(this.mounts, mount);
    mount = null;
  }
  if IsDefined(mount) && mount.mounted && !Equals(mount.seat, seat) {
    net.Log("sync: " + player + " moves from " + mount.seat + " to " + seat);
    this.Release(net, mount);
    mount.seat = seat;
    mount.unmount = false;
    mount.retries = 0;
    mount.animate = false;
    if fresh {
      this.MarkFresh(net, mount, mount.puppetId);
    }
    return;
  }
  if !IsDefined(mount) {
    mount = new VantorelRemoteMount();
    mount.puppetNetId = player;
    mount.awaySince = -1.0;
    ArrayPush(this.mounts, mount);
  }
  mount.vehicleNetId = vehicle;
  mount.seat = seat;
  mount.unmount = false;
  mount.retries = 0;
  mount.animate = entering && !mount.mounted;
  if !mount.mounted && fresh {
    let none: EntityID;
    net.SetPuppetMounted(player, true);
    mount.fresh = !IsDefined(VantorelLoadedCopy(net, player));
    mount.staleId = none;
  }
}

@addMethod(VantorelRemoteSync)
private func TickMounts(net: ref<NetworkGameSystem>) {
  let i = ArraySize(this.mounts) - 1;
  while i >= 0 {
    let mount = this.mounts[i];
    if mount.unmount {
      this.Release(net, mount);
      ArrayErase(this.mounts, i);
    } else {
      this.SeatStep(net, mount);
    }
    i -= 1;
  }
}

@addMethod(VantorelRemoteSync)
private func SeatStep(net: ref<NetworkGameSystem>, mount: ref<VantorelRemoteMount>) {
  let copy = VantorelLoadedCopy(net, mount.puppetNetId);
  let car = VantorelLoadedCar(net, mount.vehicleNetId);
  if mount.mounted {
    this.KeepSeated(net, mount, copy, car);
    return;
  }
  if !IsDefined(copy) || !IsDefined(car) {
    return;
  }
  if car.IsDestroyed() {
    if !mount.wreck {
      mount.wreck = true;
      net.Log("sync: " + mount.puppetNetId + " is not seated: its vehicle " + mount.vehicleNetId + " is a wreck here");
    }
    return;
  }
  if !this.FreshSeating(net) {
    this.Seat(net, mount, copy, car);
    return;
  }
  if !mount.fresh {
    this.MarkFresh(net, mount, copy.GetEntityID());
    net.Log("sync: " + mount.puppetNetId + " gets a fresh copy for its seat");
    this.Replace(net, mount);
    return;
  }
  if VantorelIdSet(mount.staleId) && Equals(mount.staleId, copy.GetEntityID()) {
    return;
  }
  mount.freshTicks += 1;
  if mount.freshTicks > 3 {
    this.Seat(net, mount, copy, car);
  }
}

@addMethod(VantorelRemoteSync)
private func KeepSeated(net: ref<NetworkGameSystem>, mount: ref<VantorelRemoteMount>, copy: ref<ScriptedPuppet>, car: ref<VehicleObject>) {
  if !IsDefined(copy) || !IsDefined(car) || !Equals(copy.GetEntityID(), mount.puppetId) || !Equals(car.GetEntityID(), mount.vehicleId) {
    this.Release(net, mount);
    mount.unmount = false;
    if this.FreshSeating(net) {
      this.MarkFresh(net, mount, mount.puppetId);
    }
    return;
  }
  let game = net.GetGameInstance();
  let seatedFor = VantorelSimSeconds(game) - mount.mountedAt;
  if seatedFor > 3.0 && !VehicleComponent.IsMountedToVehicle(game, copy) && mount.retries < 3 {
    mount.retries += 1;
    mount.mounted = false;
    mount.animate = false;
    mount.fresh = false;
    net.Log("sync: seat of " + mount.puppetNetId + " did not take, mounting instantly");
    return;
  }
  if seatedFor <= 1.5 {
    return;
  }
  let distance = Vector4.Distance(copy.GetWorldPosition(), car.GetWorldPosition());
  if distance <= 6.0 {
    mount.awaySince = -1.0;
    return;
  }
  let now = VantorelSimSeconds(game);
  if mount.awaySince < 0.0 {
    mount.awaySince = now;
  }
  if now - mount.awaySince <= 0.6 {
    return;
  }
  let state = car.IsDestroyed() ? "destroyed" : FloatToStringPrec(car.GetCurrentSpeed(), 1) + " m/s";
  mount.mounted = false;
  mount.animate = false;
  mount.fresh = mount.retries >= 3;
  mount.retries += 1;
  mount.awaySince = -1.0;
  net.Log("sync: " + mount.puppetNetId + " is away from its vehicle (" + FloatToStringPrec(distance, 1) + " m, vehicle " + state + "), seating it again");
}

@addMethod(VantorelRemoteSync)
private func Seat(net: ref<NetworkGameSystem>, mount: ref<VantorelRemoteMount>, copy: ref<ScriptedPuppet>, car: ref<VehicleObject>) {
  let game = net.GetGameInstance();
  let animated = mount.animate;
  mount.animate = false;
  let data = new MountEventData();
  data.slotName = StringToName(mount.seat);
  data.mountParentEntityId = car.GetEntityID();
  data.isInstant = !animated;
  data.ignoreHLS = true;
  let fallback = net.ConfigNumber("copy_mount_fallback", 0.0) > 0.5 && mount.retries >= 1;
  let fresh = this.FreshSeating(net);
  let direct = net.ConfigNumber("copydrive_ai", 1.0) < 0.5 && net.ConfigNumber("copy_mount_direct", 1.0) > 0.5 && (!fresh || fallback);
  if direct {
    if fresh {
      net.Log("sync: " + mount.puppetNetId + " seated directly, the AI seat did not take " + IntToString(mount.retries) + " times");
    }
    this.SeatDirectly(net, mount, copy, car, data, animated);
  } else {
    this.SeatByAI(net, mount, copy, car, data);
  }
  net.Log("sync: mount " + mount.puppetNetId + " into " + mount.vehicleNetId);
  net.SetPuppetMounted(mount.puppetNetId, true);
  mount.puppetId = copy.GetEntityID();
  mount.vehicleId = car.GetEntityID();
  mount.mounted = true;
  mount.mountedAt = VantorelSimSeconds(game);
  mount.awaySince = -1.0;
}

@addMethod(VantorelRemoteSync)
private func SeatDirectly(net: ref<NetworkGameSystem>, mount: ref<VantorelRemoteMount>, copy: ref<ScriptedPuppet>, car: ref<VehicleObject>, data: ref<MountEventData>, animated: Bool) {
  let game = net.GetGameInstance();
  data.isInstant = true;
  let request = new MountingRequest();
  request.childId = copy.GetEntityID();
  request.mountData = data;
  GameInstance.GetMountingFacility(game).Mount(request);
  let seat = StringToName(mount.seat);
  let sets = VehicleComponent.SetAnimsetOverrideForPassenger(copy, car, seat, 1.0);
  let entry = animated && net.ConfigNumber("copy_mount_enter", 1.0) > 0.5;
  let slide = entry ? 0.4 : 0.0;
  let taken = GameInstance.GetWorkspotSystem(game).MountToVehicle(car, copy, slide, slide, n"OccupantSlots", seat, entry ? n"default" : n"None");
  mount.direct = true;
  net.Log("sync: seat workspot of " + mount.puppetNetId + (taken ? " taken" : " NOT taken") + ", " + IntToString(sets) + " seat sets" + (entry ? ", with the entry" : ""));
}

// As traffic drivers are seated: the copy's AI takes the seat.
@addMethod(VantorelRemoteSync)
private func SeatByAI(net: ref<NetworkGameSystem>, mount: ref<VantorelRemoteMount>, copy: ref<ScriptedPuppet>, car: ref<VehicleObject>, data: ref<MountEventData>) {
  let distance = Vector4.Distance(copy.GetWorldPosition(), car.GetWorldPosition());
  if data.isInstant && distance > 2.5 {
    net.Log("sync: " + mount.puppetNetId + " put at its vehicle before the seat (" + FloatToStringPrec(distance, 1) + " m away)");
    let angles: EulerAngles;
    GameInstance.GetTeleportationFacility(net.GetGameInstance()).Teleport(copy, car.GetWorldPosition(), angles);
  }
  let event = new MountAIEvent();
  event.name = n"Mount";
  event.data = data;
  copy.QueueEvent(event);
  mount.direct = false;
}

@addMethod(VantorelRemoteSync)
private func Release(net: ref<NetworkGameSystem>, mount: ref<VantorelRemoteMount>) {
  if !mount.mounted {
    net.SetPuppetMounted(mount.puppetNetId, false);
    return;
  }
  let deferred = mount.direct && net.ConfigNumber("copy_release_direct", 1.0) > 0.5;
  if !deferred {
    net.SetPuppetMounted(mount.puppetNetId, false);
  }
  mount.mounted = false;
  net.Log("sync: unmount " + mount.puppetNetId + ", respawning the copy");
  // A fresh copy leaves no seat state in the animation graph.
  this.Replace(net, mount);
}

// A directly seated copy is always let out of its seat workspot before it is destroyed:
// destroying it while the workspot runs crashes the game.
@addMethod(VantorelRemoteSync)
private func Replace(net: ref<NetworkGameSystem>, mount: ref<VantorelRemoteMount>) {
  if !mount.direct {
    net.RespawnRemote(mount.puppetNetId);
    return;
  }
  mount.direct = false;
  let game = net.GetGameInstance();
  let copy = VantorelLoadedCopy(net, mount.puppetNetId);
  let car = VantorelLoadedCar(net, mount.vehicleNetId);
  if IsDefined(copy) {
    if IsDefined(car) {
      GameInstance.GetWorkspotSystem(game).UnmountFromVehicle(car, copy, true);
    }
    let request = new UnmountingRequest();
    request.childId = copy.GetEntityID();
    request.isInstant = true;
    GameInstance.GetMountingFacility(game).Unmount(request);
  }
  let release = new VantorelRemoteRelease();
  release.netId = mount.puppetNetId;
  release.ticks = Cast<Int32>(net.ConfigNumber("copy_release_ticks", 2.0));
  ArrayPush(this.releases, release);
  net.Log("sync: " + mount.puppetNetId + " let out of its seat, the copy is replaced in " + IntToString(release.ticks) + " ticks");
}
