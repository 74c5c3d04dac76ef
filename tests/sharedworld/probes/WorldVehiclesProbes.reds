module Vantorel.Tests.Cars

import Vantorel.Network.Managers.*
import Vantorel.Rp.VantorelRpSystem

// What the cars' system keeps of a server car, as one text: "flags kind hp grid glass tires
// parts", or "none" for a car it does not keep.
public func TestCarState(netId: String) -> String {
  let car = VantorelWorldVehicles.Get(GetGameInstance()).Find(netId);
  if !IsDefined(car) {
    return "none";
  }
  let parts = "";
  for part in car.parts {
    parts += (StrLen(parts) > 0 ? "," : "") + NameToString(part);
  }
  return IntToString(car.flags) + " " + car.kind + " " + FloatToStringPrec(car.hp, 1) + " " + car.grid + " " + IntToString(car.glass) + " " + IntToString(car.tires) + " " + parts;
}

// The car's copy's health pool set as the game sets it (a hit, a repair).
public func TestSetCarHealth(netId: String, percent: Float) {
  let net = GameInstance.GetNetworkGameSystem();
  let car = VantorelLoadedCar(net, netId);
  let pools = GameInstance.GetStatPoolsSystem(GetGameInstance());
  pools.RequestSettingStatPoolValue(ToStatsObjectID(car.GetEntityID()), gamedataStatPoolType.Health, percent, null, true);
}

// Another player's copy seated in the car's seat.
public func TestSeatCopy(carNetId: String, copyNetId: String, seat: CName) {
  let net = GameInstance.GetNetworkGameSystem();
  let data = new MountEventData();
  data.slotName = seat;
  data.mountParentEntityId = net.ResolveRemoteEntity(carNetId);
  data.isInstant = true;
  let request = new MountingRequest();
  request.childId = net.ResolveRemoteEntity(copyNetId);
  request.mountData = data;
  GameInstance.GetMountingFacility(GetGameInstance()).Mount(request);
}

@wrapMethod(VantorelRpSystem)
public func Notify(text: String, seconds: Float) {
  Note("notify " + text + " " + FloatToStringPrec(seconds, 1));
  wrappedMethod(text, seconds);
}

// Timers of the scripts on the game's clock as well, for tests that play them out in a session.
public class TestClock extends ScriptableSystem {
  public let on: Bool;
}

public func TestClockTimers(on: Bool) {
  let clock = GameInstance.GetScriptableSystemsContainer(GetGameInstance()).Get(n"Vantorel.Tests.Cars.TestClock") as TestClock;
  clock.on = on;
}

@wrapMethod(NetworkGameSystem)
public func RunLater(callback: ref<IScriptable>, delay: Float) {
  wrappedMethod(callback, delay);
  let clock = GameInstance.GetScriptableSystemsContainer(GetGameInstance()).Get(n"Vantorel.Tests.Cars.TestClock") as TestClock;
  let due = callback as DelayCallback;
  if IsDefined(clock) && clock.on && IsDefined(due) {
    GameInstance.GetDelaySystem(GetGameInstance()).DelayCallback(due, delay, false);
  }
}

// How many quick hacks the car's persistent state offers.
public func TestQuickHackCount(state: ref<VehicleComponentPS>) -> Int32 {
  return ArraySize(state.GetQuickHackActions());
}
