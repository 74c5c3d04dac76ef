module Vantorel.Tests

import Vantorel.Rp.*
import Vantorel.Characters.VantorelCharacterSystem

// What the chat keys ask and drive, as probes. Answers the test programs: the ink box's typed
// text and reply id, whether the page draws the chat and has its chat open, whether the player is
// staff, whether the admin menu is open, whether a character is being played.
public static native func TestChatText() -> String;
public static native func TestChatReplyId() -> Int32;
public static native func TestChatOnPage() -> Bool;
public static native func TestChatPageOpen() -> Bool;
public static native func TestChatStaff() -> Bool;
public static native func TestChatAdminMenu() -> Bool;
public static native func TestChatPlaying() -> Bool;

@wrapMethod(VantorelRpChat)
public func GetText() -> String {
  return TestChatText();
}

@wrapMethod(VantorelRpChat)
public func GetReplyId() -> Int32 {
  return TestChatReplyId();
}

@wrapMethod(VantorelRpChat)
public func ClearText() {
  Note("box text cleared");
  wrappedMethod();
}

@wrapMethod(VantorelChatHud)
public func SetBox(box: ref<VantorelRpChat>) {
  Note(IsDefined(box) ? "hud box set" : "hud box gone");
  wrappedMethod(box);
}

@wrapMethod(VantorelChatHud)
public func Scroll(delta: Int32) {
  Note("hud scroll " + IntToString(delta));
  wrappedMethod(delta);
}

@wrapMethod(VantorelHudWeb)
public func ChatOnWeb() -> Bool {
  return TestChatOnPage() || wrappedMethod();
}

@wrapMethod(VantorelHudWeb)
public func InkFallback() -> Bool {
  return !TestChatOnPage() && wrappedMethod();
}

@wrapMethod(VantorelHudWeb)
public func IsChatOpen() -> Bool {
  return TestChatPageOpen() || wrappedMethod();
}

@wrapMethod(VantorelHudWeb)
public func OpenChat(staff: Bool) {
  Note("page chat open, staff " + (staff ? "yes" : "no"));
  wrappedMethod(staff);
}

@wrapMethod(VantorelAdminSystem)
public func IsStaff() -> Bool {
  return TestChatStaff() || wrappedMethod();
}

@wrapMethod(VantorelAdminSystem)
public func IsMenuOpen() -> Bool {
  return TestChatAdminMenu() || wrappedMethod();
}

@wrapMethod(VantorelCharacterSystem)
public func IsPlaying() -> Bool {
  return TestChatPlaying() || wrappedMethod();
}

// The page chat that a key opened is gone again, without the closing's own effects, so that the
// next key meets the chat as the test left it.
@addMethod(VantorelRpSystem)
public func TestPageChatGone() {
  if IsDefined(this.webHud) {
    this.webHud.TestForgetChat();
  }
}

@addMethod(VantorelHudWeb)
public func TestForgetChat() {
  this.chatOpen = false;
}
