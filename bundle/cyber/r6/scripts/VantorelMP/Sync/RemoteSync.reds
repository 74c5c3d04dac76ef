module Vantorel.Network.Managers

import Vantorel.World.*
import Vantorel.Characters.*

// Remote sync of profiles and seats: the sync lines, the 0.25 s tick and the spawn specs of
// remote players' copies. Lines may come long before or after a copy exists, so everything here
// is wanted state that the tick applies once the copy is loaded.
public class VantorelRemoteSync extends ScriptableSystem {
  private let profiles: array<ref<VantorelRemoteProfile>>;
  private let mounts: array<ref<VantorelRemoteMount>>;
  private let releases: array<ref<VantorelRemoteRelease>>;
  private let net: wref<NetworkGameSystem>;
  private let avatarMode: String;
  private let avatarModeRead: Bool;
  private let ticks: Int32;
  private let lastBodySent: String;
  private let refusedBody: String;

  public static func Get(game: GameInstance) -> ref<VantorelRemoteSync> {
    return GameInstance.GetScriptableSystemsContainer(game).Get(n"Vantorel.Network.Managers.VantorelRemoteSync") as VantorelRemoteSync;
  }

  public func OnSyncPacket(net: ref<NetworkGameSystem>, line: String) {
    this.net = net;
    if !VantorelMP_IsActive() {
      return;
    }
    let fields = StrSplit(line, "|");
    let count = ArraySize(fields);
    if count < 2 {
      return;
    }
    let kind = fields[0];
    let game = net.GetGameInstance();
    if Equals(kind, "ZONE") || Equals(kind, "TRAFFIC") {
      this.OnWorldLine(game, kind, Equals(fields[1], "1"));
      return;
    }
    if VantorelIsWorldVehicleLine(kind) {
      let cars = VantorelWorldVehicles.Get(game);
      if IsDefined(cars) {
        cars.OnPacket(net, fields);
      }
      return;
    }
    if count >= 3 && (Equals(kind, "DOOR") || Equals(kind, "DOOR2")) {
      this.OnDoorLine(game, kind, fields[1], Equals(fields[2], "1"));
      return;
    }
    if count >= 3 && Equals(kind, "DOWN") {
      net.SetPuppetDown(fields[1], Equals(fields[2], "1"));
      return;
    }
    if count >= 3 && Equals(kind, "ACT") {
      this.OnActLine(net, fields[1], fields[2]);
      return;
    }
    if count >= 4 && Equals(kind, "PROFILE") {
      this.OnProfileLine(net, fields);
      return;
    }
    if count >= 4 && Equals(kind, "MOUNT") {
      this.OnMountLine(net, fields[1], fields[2], fields[3], count > 4 && Equals(fields[4], "1"));
      return;
    }
    if Equals(kind, "UNMOUNT") {
      let mount = this.FindMount(fields[1]);
      if IsDefined(mount) {
        mount.unmount = true;
      }
    }
  }

  public func OnSyncTick(net: ref<NetworkGameSystem>) {
    this.net = net;
    if !VantorelMP_IsActive() {
      return;
    }
    this.ticks += 1;
    let cars = VantorelWorldVehicles.Get(net.GetGameInstance());
    if IsDefined(cars) {
      cars.OnTick(net);
    }
    if this.ticks % 20 == 0 {
      this.SendOwnBody(net);
    }
    this.TickProfiles(net);
    VantorelAvatarBench.Get(net.GetGameInstance()).Tick(net);
    this.TickMounts(net);
    this.TickReleases(net);
  }

  // Dressing happens in the tick, once the copy is loaded.
  public func OnRemoteSpawned(netId: String, id: EntityID) {}

  // The copy's spawn blueprint from the player's look, or from the player's parts; null without one.
  public func LookSpec(netId: String) -> ref<DynamicEntitySpec> {
    let net = GameInstance.GetNetworkGameSystem();
    let profile = this.FindProfile(netId);
    if !IsDefined(net) || !IsDefined(profile) {
      return null;
    }
    return VantorelAvatarLook.Spec(net, profile);
  }

  public func AvatarSpec(netId: String) -> ref<DynamicEntitySpec> {
    let profile = this.FindProfile(netId);
    let net = GameInstance.GetNetworkGameSystem();
    if !IsDefined(profile) || !IsDefined(net) || Equals(profile.body, "") {
      return null;
    }
    let bodies = VantorelAvatarParts.Get(net.GetGameInstance());
    return IsDefined(bodies) ? bodies.AvatarSpec(net, netId, profile.gender, profile.body) : null;
  }

  // The network id of the profile last dressed on the entity; "" when none.
  public func NetIdOf(entity: ref<Entity>) -> String {
    if !IsDefined(entity) {
      return "";
    }
    let id = entity.GetEntityID();
    for profile in this.profiles {
      if Equals(profile.appliedTo, id) {
        return profile.netId;
      }
    }
    return "";
  }

  public func IsSeated(netId: String) -> Bool {
    return IsDefined(this.FindMount(netId));
  }

  public func AvatarMode() -> String {
    if !this.avatarModeRead {
      let net = GameInstance.GetNetworkGameSystem();
      if !IsDefined(net) {
        return "";
      }
      this.avatarMode = net.AvatarMode();
      this.avatarModeRead = true;
    }
    return this.avatarMode;
  }

  public func FindProfile(netId: String) -> ref<VantorelRemoteProfile> {
    for profile in this.profiles {
      if Equals(profile.netId, netId) {
        return profile;
      }
    }
    return null;
  }

  public func FindMount(netId: String) -> ref<VantorelRemoteMount> {
    for mount in this.mounts {
      if Equals(mount.puppetNetId, netId) {
        return mount;
      }
    }
    return null;
  }

  private func OnWorldLine(game: GameInstance, kind: String, on: Bool) {
    let world = VantorelWorldSystem.Get(game);
    if !IsDefined(world) {
      return;
    }
    if Equals(kind, "ZONE") {
      world.SetZoneReady(on);
    } else {
      world.SetServerTraffic(on);
    }
  }

  private func OnDoorLine(game: GameInstance, kind: String, key: String, open: Bool) {
    let doors = VantorelDoorSync.Get(game);
    if !IsDefined(doors) {
      return;
    }
    if Equals(kind, "DOOR") {
      doors.OnPacket(key, open);
    } else {
      doors.OnPacket2(key, open);
    }
  }

  private func OnActLine(net: ref<NetworkGameSystem>, netId: String, kind: String) {
    let copy = VantorelLoadedCopy(net, netId);
    let acts = VantorelRemoteActs.Get(net.GetGameInstance());
    if IsDefined(copy) && IsDefined(acts) {
      acts.Apply(copy, kind);
    }
  }

  private func OnProfileLine(net: ref<NetworkGameSystem>, fields: array<String>) {
    let profile = this.FindProfile(fields[1]);
    if !IsDefined(profile) {
      profile = new VantorelRemoteProfile();
      profile.netId = fields[1];
      ArrayPush(this.profiles, profile);
    }
    let count = ArraySize(fields);
    profile.gender = fields[2];
    profile.appearance = count > 4 ? fields[4] : "";
    let body = count > 5 ? fields[5] : "";
    if !Equals(body, profile.body) {
      profile.SetBody(body);
      VantorelAvatarBody.Log(net, "profile " + profile.netId + ": " + IntToString(ArraySize(profile.bodyParts)) + " body parts");
    }
    profile.SetWorn(net, fields[3]);
  }

  private func TickProfiles(net: ref<NetworkGameSystem>) {
    let prune = net.ConfigNumber("sync_profile_prune", 1.0) > 0.5;
    let i = ArraySize(this.profiles) - 1;
    while i >= 0 {
      let profile = this.profiles[i];
      let copy = VantorelLoadedCopy(net, profile.netId);
      if IsDefined(copy) {
        profile.goneTicks = 0;
        this.KeepDressed(net, profile, copy);
      } else {
        if prune && !net.IsRemoteKnown(profile.netId) {
          profile.goneTicks += 1;
        } else {
          profile.goneTicks = 0;
        }
      }
      if profile.goneTicks > 240 {
        net.Log("sync: profile " + profile.netId + " dropped, no entity for 60 s");
        ArrayErase(this.profiles, i);
      }
      i -= 1;
    }
  }

  private func KeepDressed(net: ref<NetworkGameSystem>, profile: ref<VantorelRemoteProfile>, copy: ref<ScriptedPuppet>) {
    let id = copy.GetEntityID();
    let isNew = !Equals(profile.appliedTo, id);
    if isNew {
      ArrayClear(profile.appliedSlots);
    }
    if (isNew || profile.dirty) && profile.Dress(net, copy, this.AvatarMode()) {
      profile.appliedTo = id;
      profile.dirty = false;
    }
    this.StepAvatar(net, profile, copy);
    if this.ticks % 8 == 0 && Equals(this.AvatarMode(), "look") {
      profile.CheckWorn(net, copy);
    }
  }

  // The avatar step of the mode for a loaded copy.
  private func StepAvatar(net: ref<NetworkGameSystem>, profile: ref<VantorelRemoteProfile>, copy: ref<ScriptedPuppet>) {
    let mode = this.AvatarMode();
    if Equals(mode, "look") {
      VantorelAvatarLook.Tick(net, this, profile, copy);
      return;
    }
    if Equals(profile.body, "") {
      return;
    }
    let game = net.GetGameInstance();
    if Equals(mode, "parts") {
      VantorelAvatarParts.Get(game).TickPartsAvatar(net, profile.netId, profile.body, copy, this.IsSeated(profile.netId));
    } else if Equals(mode, "npc") || Equals(mode, "photomode") || Equals(mode, "vbody") {
      VantorelAvatarRuntime.Get(game).TickRuntime(net, profile.netId, profile.body, copy, this.IsSeated(profile.netId));
    }
  }

  private func TickReleases(net: ref<NetworkGameSystem>) {
    let i = ArraySize(this.releases) - 1;
    while i >= 0 {
      let release = this.releases[i];
      release.ticks -= 1;
      if release.ticks <= 0 {
        let mount = this.FindMount(release.netId);
        if !IsDefined(mount) || mount.unmount {
          net.SetPuppetMounted(release.netId, false);
        }
        net.RespawnRemote(release.netId);
        ArrayErase(this.releases, i);
      }
      i -= 1;
    }
  }

  // The player's own look for the others' copies of it, when it changed.
  private func SendOwnBody(net: ref<NetworkGameSystem>) {
    let game = net.GetGameInstance();
    let characters = VantorelCharacterSystem.Get(game);
    if !IsDefined(characters) || !IsDefined(GetPlayer(game)) {
      return;
    }
    let character = characters.GetSelected();
    if !IsDefined(character) {
      return;
    }
    let state = characters.LookState();
    if state == 0 {
      return;
    }
    let player = GetPlayer(game);
    let body = state == 1 ? VantorelAvatarCapture.CaptureLook(net, player) : "";
    if Equals(body, "") {
      body = Equals(character.body, "") ? VantorelAvatarCapture.Capture(net, player) : character.body;
    }
    if Equals(body, "") || Equals(body, this.lastBodySent) || Equals(body, this.refusedBody) {
      return;
    }
    // Either would cut the PROFILE line that every other player gets.
    if StrContains(body, "|") || StrContains(body, "~") {
      this.refusedBody = body;
      net.Log("sync: own body not sent, it holds a line separator");
      return;
    }
    if net.SendCharacterPacket("BODY|" + body) {
      this.lastBodySent = body;
      net.Log("sync: own body sent, " + IntToString(StrLen(body)) + " characters");
      VantorelAvatarBench.Get(game).OnOwnBodySent(net, body, this.AvatarMode());
    }
  }
}

public func VantorelIsWorldVehicleLine(kind: String) -> Bool {
  return Equals(kind, "WV") || Equals(kind, "WVEJECT") || Equals(kind, "WVHP") || Equals(kind, "WVSEAT") || Equals(kind, "WVPART") || Equals(kind, "WVTAKE") || Equals(kind, "WVGRID") || Equals(kind, "WVGLASS") || Equals(kind, "WVTIRE") || Equals(kind, "WD");
}

// The remote player's copy when it is loaded and attached; null otherwise.
public func VantorelLoadedCopy(net: ref<NetworkGameSystem>, netId: String) -> ref<ScriptedPuppet> {
  let id = net.ResolveRemoteEntity(netId);
  if !VantorelIdSet(id) {
    return null;
  }
  let copy = GameInstance.FindEntityByID(net.GetGameInstance(), id) as ScriptedPuppet;
  if !IsDefined(copy) || !copy.IsAttached() {
    return null;
  }
  return copy;
}
