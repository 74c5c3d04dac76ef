module Vantorel.Tests.WorldMap

import Vantorel.World.*

// The own map as the tests drive it: the map key's attempt, the page's events and the close.

public func TestOwnMapTryOpen() -> Bool {
  return VantorelOwnMap.Get(GetGameInstance()).TryOpen();
}

public func TestOwnMapIsOpen() -> Bool {
  return VantorelOwnMap.Get(GetGameInstance()).IsOpen();
}

public func TestOwnMapWeb(event: String, payload: String) {
  VantorelOwnMap.Get(GetGameInstance()).OnWeb(event, payload);
}

public func TestOwnMapClose(tellPage: Bool) {
  VantorelOwnMap.Get(GetGameInstance()).Close(tellPage);
}

// An open own map drops its route and closes; a closed one is left as it is.
public func TestOwnMapForget() {
  let map = VantorelOwnMap.Get(GetGameInstance());
  if map.IsOpen() {
    map.OnWeb("map:unroute", "");
    map.Close(false);
  }
}

// "always" or "not always" and the pin's tint on the minimap, as "r,g,b scale".
public func TestPointPinLook(pin: Int32) -> String {
  let mappin = MappinSystem.Get(GetGameInstance()).GetMappin(TestId(pin));
  return (VantorelMap.IsAlways(mappin) ? "always " : "not always ") + TestMinimapIcon(TestMinimap(), pin);
}

// The ids of the modules' own pins the mappin system holds, joined by ",".
public func TestOurPins() -> String {
  let text = "";
  for pin in MappinSystem.Get(GetGameInstance()).GetMappins() {
    if VantorelMap.IsOurs(pin) {
      text += (StrLen(text) > 0 ? "," : "") + VantorelMap.IdText(pin.GetNewMappinID());
    }
  }
  return text;
}
