module Vantorel.Tests

import Vantorel.Rp.*
import Vantorel.Social.*
import Vantorel.Housing.VantorelHousing
import Vantorel.Strip.VantorelRpLevel
import Vantorel.World.*
import VantorelHUD.VantorelHUDSystem

// The RP core's receivers as probes: each notes what reaches it; the answers the test programs
// say whether a receiver takes a text, whether the admin's panel takes a message, whether the
// player is an admin, and whether the HUD page shows a toast or takes a typed switch.
public static native func TestVoiceTakes() -> Bool;
public static native func TestAdminTakes() -> Bool;
public static native func TestMenuTakes() -> Bool;
public static native func TestIsAdmin() -> Bool;
public static native func TestPageToast() -> Bool;
public static native func TestPageCommand() -> Bool;

@wrapMethod(VantorelChatHud)
public func OnChat(packet: String) {
  Note("chat " + packet);
  wrappedMethod(packet);
}

@wrapMethod(VantorelChatHud)
public func AddLine(text: String, channel: CName) {
  Note("chat line " + NameToString(channel) + " " + text);
  wrappedMethod(text, channel);
}

@wrapMethod(VantorelChatHud)
public func ClearBubbles() {
  Note("chat bubbles cleared");
  wrappedMethod();
}

@wrapMethod(VantorelHudWeb)
public func Toast(text: String, seconds: Float) -> Bool {
  Note("toast " + FloatToStringPrec(seconds, 1) + " " + text);
  return TestPageToast() || wrappedMethod(text, seconds);
}

@wrapMethod(VantorelHudWeb)
public func Command(line: String) -> Bool {
  return TestPageCommand() || wrappedMethod(line);
}

@wrapMethod(VantorelHudWeb)
public func OnWeb(event: String, payload: String) {
  Note("hud web " + event + " " + payload);
  wrappedMethod(event, payload);
}

@wrapMethod(VantorelEmoteSystem)
public func OnPacket(text: String) -> Bool {
  Note("emote " + text);
  return wrappedMethod(text);
}

@wrapMethod(VantorelVoiceSystem)
public func OnPacket(text: String) -> Bool {
  Note("voice " + text);
  return TestVoiceTakes() || wrappedMethod(text);
}

@wrapMethod(VantorelAdminSystem)
public func OnPacket(text: String) -> Bool {
  Note("admin " + text);
  return TestAdminTakes() || wrappedMethod(text);
}

@wrapMethod(VantorelAdminSystem)
public func ShowInMenu(text: String) -> Bool {
  return TestMenuTakes() || wrappedMethod(text);
}

@wrapMethod(VantorelAdminSystem)
public func IsAdmin() -> Bool {
  return TestIsAdmin() || wrappedMethod();
}

@wrapMethod(VantorelHousing)
public func OnPacket(text: String) -> Bool {
  Note("housing " + text);
  return wrappedMethod(text);
}

@wrapMethod(VantorelRpLevel)
public func OnPacket(text: String) -> Bool {
  Note("level " + text);
  return wrappedMethod(text);
}

@wrapMethod(VantorelHUDSystem)
public func SetMoney(cash: Int64, bank: Int64) {
  Note("hud money " + IntToString(cash) + " " + IntToString(bank));
  wrappedMethod(cash, bank);
}

@wrapMethod(VantorelLiftFloors)
public func SetFloors(packet: String) {
  Note("lift floors " + packet);
  wrappedMethod(packet);
}

@wrapMethod(VantorelFloorScan)
public func Start(arguments: String) {
  Note("floor scan " + arguments);
  wrappedMethod(arguments);
}
