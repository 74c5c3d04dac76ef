module Vantorel.Tests

import Vantorel.Network.Managers.*
import Vantorel.World.*
import Vantorel.Characters.*

// The seams the remote sync hands lines to, as probes that note what reaches them; the played
// character's look comes from the answers a test programs (none: no character, look not ready).
public static native func TestLookState() -> Int32;
public static native func TestCharacterBody() -> String;

@wrapMethod(VantorelWorldVehicles)
public func OnPacket(net: ref<NetworkGameSystem>, fields: array<String>) {
  Note("cars " + fields[0] + " " + IntToString(ArraySize(fields)));
  wrappedMethod(net, fields);
}

@wrapMethod(VantorelDoorSync)
public func OnPacket(key: String, open: Bool) {
  Note("door " + key + " " + (open ? "open" : "shut"));
  wrappedMethod(key, open);
}

@wrapMethod(VantorelDoorSync)
public func OnPacket2(key: String, open: Bool) {
  Note("door2 " + key + " " + (open ? "open" : "shut"));
  wrappedMethod(key, open);
}

@wrapMethod(VantorelWorldSystem)
public func SetZoneReady(ready: Bool) {
  Note("zone " + (ready ? "ready" : "not ready"));
  wrappedMethod(ready);
}

@wrapMethod(VantorelWorldSystem)
public func SetServerTraffic(on: Bool) {
  Note("traffic " + (on ? "on" : "off"));
  wrappedMethod(on);
}

@wrapMethod(VantorelRemoteActs)
public func Apply(puppet: ref<ScriptedPuppet>, act: String) {
  Note("act " + act);
  wrappedMethod(puppet, act);
}

@wrapMethod(VantorelCharacterSystem)
public func GetSelected() -> ref<VantorelCharacter> {
  let state = TestLookState();
  if state == 0 {
    return wrappedMethod();
  }
  let character = new VantorelCharacter();
  character.body = TestCharacterBody();
  return character;
}

@wrapMethod(VantorelCharacterSystem)
public func LookState() -> Int32 {
  return TestLookState();
}

// The avatar bodies' progress as they leave it once the owner's look shows on the copy.
public func TestShowLook(netId: String, copy: EntityID) {
  let sync = VantorelRemoteSync.Get(GetGameInstance());
  let profile = sync.FindProfile(netId);
  profile.lookAppliedTo = copy;
  profile.lookShown = true;
}
