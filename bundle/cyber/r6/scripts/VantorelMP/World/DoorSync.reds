module Vantorel.World

import Vantorel.Rp.*
import Vantorel.Network.Managers.*

// The network state of one door.
public class VantorelDoorNet {
  public let key: String;
  public let open: Bool;
  public let known: Bool;
  public let version: Int32;
  // Simulation time of the last remote change; below 0 before the first.
  public let remoteAt: Float;
  // The loaded door must still be brought to the state.
  public let pending: Bool;
  public let misses: Int32;
  // The last refusal code logged, so that each is logged once.
  public let note: Int32;
}

// The world's doors, the same for every player: the states exchanged with the server and brought
// onto the loaded doors. Mode 2 asks the plug-in's door registry what to send; mode 1 (legacy)
// decides here.
public class VantorelDoorSync extends ScriptableSystem {
  private let mode: Int32;
  private let nets: array<ref<VantorelDoorNet>>;
  private let doors: array<wref<Door>>;
  private let keys: array<String>;
  private let states: array<ref<VantorelDoorNet>>;
  private let tickAt: Float;
  private let lastSweep: Float;
  private let diag: Bool;

  public static func Get(game: GameInstance) -> ref<VantorelDoorSync> {
    return GameInstance.GetScriptableSystemsContainer(game).Get(n"Vantorel.World.VantorelDoorSync") as VantorelDoorSync;
  }

  // A door's state from the server in mode 1: the door's key and whether it is open.
  public func OnPacket(key: String, open: Bool) {
    if VantorelGameThread.IsOff() {
      VantorelGameThread.Defer(VantorelDoorCall.Packet(this, 3, key, open));
      return;
    }
    // A key is a signed 32-bit number; any other text names no door.
    if this.Mode() == 1 && VantorelNumbers.IsNumber(key) && !StrContains(key, ".") {
      this.Remote(key, 0, open);
    }
  }

  // Mode 2: the key and the server's version, "key:version".
  public func OnPacket2(packed: String, open: Bool) {
    if VantorelGameThread.IsOff() {
      VantorelGameThread.Defer(VantorelDoorCall.Packet(this, 4, packed, open));
      return;
    }
    if this.Mode() != 2 {
      return;
    }
    let parts = StrSplit(packed, ":");
    let hasVersion = ArraySize(parts) > 1;
    if StrLen(parts[0]) == 0 || ArraySize(parts) > 2 || hasVersion && !VantorelNumbers.IsNumber(parts[1]) {
      return;
    }
    this.Remote(parts[0], hasVersion ? StringToInt(parts[1]) : 0, open);
  }

  public func Register(door: ref<Door>) {
    if VantorelGameThread.IsOff() {
      VantorelGameThread.Defer(VantorelDoorCall.OfDoor(this, 1, door, ""));
      return;
    }
    let key = this.KeyOf(door);
    if StrLen(key) == 0 {
      return;
    }
    this.Forget(key);
    let net = this.NetOf(key);
    ArrayPush(this.doors, door);
    ArrayPush(this.keys, key);
    ArrayPush(this.states, net);
    if net.known {
      net.pending = true;
      this.Apply(door, net);
      this.Schedule(net.pending ? 0.2 : 0.5);
    }
  }

  public func Unregister(door: ref<Door>) {
    if VantorelGameThread.IsOff() {
      VantorelGameThread.Defer(VantorelDoorCall.OfDoor(this, 2, door, ""));
      return;
    }
    let i = ArraySize(this.doors) - 1;
    while i >= 0 {
      let held = this.doors[i];
      if !IsDefined(held) || held == door {
        this.Drop(i, true);
      }
      i -= 1;
    }
  }

  // The game opened or closed a door; `byPlayer` when the player's own toggle did.
  // Off the game thread the door holds off remote states until the change is taken there.
  public func OnLocalChange(ps: ref<DoorControllerPS>, open: Bool, byPlayer: Bool) {
    if VantorelGameThread.IsOff() {
      ps.m_vantorelLocal = true;
      VantorelGameThread.Defer(VantorelDoorCall.Local(this, ps, byPlayer));
      return;
    }
    if ps.IsLiftDoor() {
      return;
    }
    let i = this.IndexOfState(ps);
    if i < 0 {
      return;
    }
    let net = this.states[i];
    let door = this.doors[i];
    if this.Mode() == 2 {
      this.LocalByRegistry(net, open, byPlayer);
      return;
    }
    if net.known && Equals(net.open, open) || !this.Near(door, 30.0) {
      return;
    }
    if !byPlayer && net.remoteAt >= 0.0 && this.Now() - net.remoteAt < 1.5 {
      net.pending = true;
      this.Log("skip " + net.key + " " + this.StateText(open) + " своя автоматика сразу после чужого v" + IntToString(net.version));
      this.Schedule(0.2);
      return;
    }
    net.open = open;
    net.known = true;
    this.Send("/door " + net.key + " " + this.StateText(open));
    this.Log("send " + net.key + " " + this.StateText(open) + (byPlayer ? " игрок" : " автоматика"));
    this.Schedule(0.5);
  }

  // The game closed an open door by itself; `who` last stood in its trigger. For the diagnostics.
  public func NoteAutoClose(door: ref<Door>, who: String) {
    if VantorelGameThread.IsOff() {
      VantorelGameThread.Defer(VantorelDoorCall.OfDoor(this, 6, door, who));
      return;
    }
    this.Mode();
    if !this.diag {
      return;
    }
    let i = ArraySize(this.doors) - 1;
    while i >= 0 && this.doors[i] != door {
      i -= 1;
    }
    this.Log("autoclose " + (i >= 0 ? this.keys[i] : "-") + " " + who);
  }

  // "никто", "игрок" or "персонаж " and the class name.
  public static func WhoText(who: wref<GameObject>) -> String {
    if !IsDefined(who) {
      return "никто";
    }
    return who.IsPlayer() ? "игрок" : "персонаж " + NameToString(who.GetClassName());
  }

  // One pass over the doors: a full sweep every 0.45 s, else only the pending ones.
  public func Tick() {
    this.tickAt = 0.0;
    if !VantorelMP_IsActive() {
      return;
    }
    let full = this.Now() - this.lastSweep >= 0.45;
    if full {
      this.lastSweep = this.Now();
    }
    let pending = false;
    let i = 0;
    while i < ArraySize(this.doors) {
      let door = this.doors[i];
      let net = this.states[i];
      if IsDefined(door) && net.known && (full || net.pending) && this.Near(door, 30.0) {
        this.Apply(door, net);
      }
      pending = pending || net.pending && net.note != 3 && net.note != 4 && net.misses < 20;
      i += 1;
    }
    this.Flush();
    if pending {
      this.Schedule(0.2);
    } else if this.HasStates() || this.Backlog() {
      this.Schedule(0.5);
    }
  }

  private func Remote(key: String, version: Int32, open: Bool) {
    this.Log("recv " + key + " " + this.StateText(open) + " v" + IntToString(version));
    if this.Mode() == 2 && GameInstance.GetNetworkGameSystem().DoorRemote(key, version, open) == 0 {
      return;
    }
    let net = this.NetOf(key);
    if !net.known || !Equals(net.open, open) {
      net.pending = true;
      net.remoteAt = this.Now();
      net.misses = 0;
      net.note = 0;
    }
    net.known = true;
    net.open = open;
    net.version = version;
    let i = ArraySize(this.keys) - 1;
    while i >= 0 {
      if Equals(this.keys[i], key) && IsDefined(this.doors[i]) && this.Near(this.doors[i], 30.0) {
        this.Apply(this.doors[i], net);
      }
      i -= 1;
    }
    this.Schedule(0.2);
  }

  private func LocalByRegistry(net: ref<VantorelDoorNet>, open: Bool, byPlayer: Bool) {
    let registry = GameInstance.GetNetworkGameSystem();
    let answer = registry.DoorLocal(net.key, open, byPlayer);
    if answer == 0 {
      let desired = registry.DoorDesired(net.key);
      if desired >= 0 {
        net.known = true;
        net.open = desired == 1;
      }
      return;
    }
    if answer == 2 {
      net.pending = true;
      this.Schedule(0.2);
      return;
    }
    net.known = true;
    net.open = open;
    this.Flush();
    this.Schedule(0.5);
  }

  // Brings the door to the state and logs how it went.
  private func Apply(door: ref<Door>, net: ref<VantorelDoorNet>) {
    let code = door.VantorelNetApply(net.open, net.misses > 0);
    if code == 0 {
      if net.pending {
        this.Log("apply " + net.key + " " + this.StateText(net.open) + " -> успех");
      }
      net.pending = false;
      net.misses = 0;
      net.note = 0;
      return;
    }
    if !net.pending {
      this.Log("drift " + net.key + " надо " + this.StateText(net.open) + " " + door.VantorelStateText());
    }
    net.pending = true;
    if code == 1 {
      net.misses += 1;
      if net.misses == 20 {
        this.Log("refused " + net.key + " after 20 tries");
      }
      return;
    }
    if code == 5 {
      net.open = true;
      net.pending = false;
      this.SendOwnState(net);
      return;
    }
    if code != net.note && code >= 2 && code <= 4 {
      net.note = code;
      this.Log("hold " + net.key + ": " + (code == 2 ? "в проёме стоят" : code == 3 ? "нет состояния или лифт" : "дверь отключена"));
    }
  }

  // An automatic door the player stands in stays open: the others hear so.
  private func SendOwnState(net: ref<VantorelDoorNet>) {
    if this.Mode() == 2 {
      GameInstance.GetNetworkGameSystem().DoorLocal(net.key, true, true);
      this.Flush();
      return;
    }
    this.Send("/door " + net.key + " 1");
  }

  private func Flush() {
    if this.Mode() != 2 {
      return;
    }
    let registry = GameInstance.GetNetworkGameSystem();
    let sent = 0;
    while sent < 8 {
      let line = registry.DoorTake();
      if StrLen(line) == 0 {
        return;
      }
      this.Send(line);
      sent += 1;
    }
  }

  private func HasStates() -> Bool {
    for net in this.nets {
      if net.known {
        return true;
      }
    }
    return false;
  }

  private func Backlog() -> Bool {
    return this.Mode() == 2 && GameInstance.GetNetworkGameSystem().DoorBacklog();
  }

  private func Send(line: String) {
    let rp = VantorelRpSystem.Get(this.GetGameInstance());
    if IsDefined(rp) {
      rp.SendCommand(line);
    }
  }

  private func Schedule(delay: Float) {
    if !VantorelMP_IsActive() {
      return;
    }
    let due = this.Now() + delay;
    if this.tickAt > 0.0 && this.tickAt <= due {
      return;
    }
    this.tickAt = due;
    let tick = new VantorelDoorTick();
    tick.sync = this;
    NetworkGameSystem.Later(this.GetGameInstance(), tick, delay);
  }

  private func KeyOf(door: ref<Door>) -> String {
    if this.Mode() == 2 {
      return GameInstance.GetNetworkGameSystem().DoorAttach(door);
    }
    return IntToString(Cast<Int32>(EntityID.GetHash(door.GetEntityID())));
  }

  // Earlier entries of the key and entries of doors no longer loaded.
  private func Forget(key: String) {
    let i = ArraySize(this.doors) - 1;
    while i >= 0 {
      if !IsDefined(this.doors[i]) || Equals(this.keys[i], key) {
        this.Drop(i, !Equals(this.keys[i], key));
      }
      i -= 1;
    }
  }

  private func Drop(i: Int32, detach: Bool) {
    if detach && this.Mode() == 2 {
      GameInstance.GetNetworkGameSystem().DoorDetach(this.keys[i]);
    }
    ArrayErase(this.doors, i);
    ArrayErase(this.keys, i);
    ArrayErase(this.states, i);
  }

  private func NetOf(key: String) -> ref<VantorelDoorNet> {
    for net in this.nets {
      if Equals(net.key, key) {
        return net;
      }
    }
    let net = new VantorelDoorNet();
    net.key = key;
    net.remoteAt = -1.0;
    if ArraySize(this.nets) >= 600 {
      ArrayErase(this.nets, 0);
    }
    ArrayPush(this.nets, net);
    return net;
  }

  private func IndexOfState(ps: ref<DoorControllerPS>) -> Int32 {
    let i = 0;
    while i < ArraySize(this.doors) {
      let door = this.doors[i];
      if IsDefined(door) && door.GetDevicePS() == ps {
        return i;
      }
      i += 1;
    }
    return -1;
  }

  private func Near(door: ref<Door>, metres: Float) -> Bool {
    let player = GetPlayer(this.GetGameInstance());
    return IsDefined(player) && Vector4.Distance(player.GetWorldPosition(), door.GetWorldPosition()) <= metres;
  }

  private func Mode() -> Int32 {
    if this.mode == 0 {
      let net = GameInstance.GetNetworkGameSystem();
      this.mode = IsDefined(net) && net.DoorsSync() ? 2 : 1;
      this.diag = IsDefined(net) && net.ConfigNumber("doors_sync_diag", 0.0) > 0.5;
      this.Log("mode " + (this.mode == 2 ? "doors_sync" : "legacy") + (this.diag ? " diag" : ""));
    }
    return this.mode;
  }

  private func Now() -> Float {
    return EngineTime.ToFloat(GameInstance.GetSimTime(this.GetGameInstance()));
  }

  private func StateText(open: Bool) -> String {
    return open ? "1" : "0";
  }

  private func Log(text: String) {
    let net = GameInstance.GetNetworkGameSystem();
    if IsDefined(net) {
      net.Log("[door] " + text);
    }
  }
}

public class VantorelDoorTick extends DelayCallback {
  public let sync: wref<VantorelDoorSync>;

  public func Call() {
    let sync = this.sync;
    if IsDefined(sync) {
      sync.Tick();
    }
  }
}
