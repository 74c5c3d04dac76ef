module Vantorel.Tests.Chat

import Vantorel.Rp.*

// The chat as the tests drive and read it: a fresh chat for each test, the box's inputs typed
// into, and the last line's parts. The answer the test programs says whether the HUD page is
// linked.
public static native func TestChatLinked() -> Bool;

@wrapMethod(VantorelHudWeb)
public func Linked() -> Bool {
  return TestChatLinked() || wrappedMethod();
}

// The RP system starts over with an empty chat (history, scroll, traces); the last test's box
// closes and its widgets leave the HUD layer.
@addMethod(VantorelRpSystem)
public func TestFreshChat() -> ref<VantorelChatHud> {
  if IsDefined(this.chatBox) {
    this.chatBox.Close();
    this.chatBox = null;
  }
  if IsDefined(this.chatHud) {
    this.chatHud.TestDrop();
  }
  this.chatHud = VantorelChatHud.Create(this.GetGameInstance());
  this.chatHud.SetWeb(this.webHud);
  this.chatHud.Start();
  return this.chatHud;
}

@addMethod(VantorelChatHud)
public func TestDrop() {
  if IsDefined(this.root) {
    this.root.GetParentWidget().RemoveChild(this.root);
  }
}

@addMethod(VantorelChatHud)
public func TestRoot() -> ref<inkCanvas> {
  return this.root;
}

// "id|channel|text|badge|reply|quote|ping|name|body|flags|time" of the newest line; "none".
@addMethod(VantorelChatHud)
public func TestLastLine() -> String {
  if ArraySize(this.lines) == 0 {
    return "none";
  }
  let line = ArrayLast(this.lines);
  return IntToString(line.id) + "|" + NameToString(line.channel) + "|" + line.text + "|" + line.badge + "|" + line.reply + "|"
    + line.quote + "|" + (line.ping ? "ping" : "quiet") + "|" + line.name + "|" + line.body + "|" + line.flags + "|" + line.time;
}

@addMethod(VantorelChatHud)
public func TestLineCount() -> Int32 {
  return ArraySize(this.lines);
}

// The composed texts of the rows to show, oldest first, joined with "\n".
@addMethod(VantorelChatHud)
public func TestVisible(count: Int32) -> String {
  let texts = "";
  for line in this.Visible(count) {
    texts += (StrLen(texts) > 0 ? "\n" : "") + line.text;
  }
  return texts;
}

@addMethod(VantorelRpChat)
public func TestType(text: String) {
  this.input.SetText(text);
}

@addMethod(VantorelRpChat)
public func TestTyped() -> String {
  return this.input.GetText();
}

@addMethod(VantorelRpChat)
public func TestSearchFor(text: String) {
  this.search.SetText(text);
}

// "x y z w" of the point on the screen, to three decimals.
public func TestProject(x: Float, y: Float, z: Float) -> String {
  let p = GameInstance.GetCameraSystem(GetGameInstance()).ProjectPoint(new Vector4(x, y, z, 1.0));
  return FloatToStringPrec(p.X, 3) + " " + FloatToStringPrec(p.Y, 3) + " " + FloatToStringPrec(p.Z, 3) + " " + FloatToStringPrec(p.W, 3);
}

public func TestQuote(text: String) -> String {
  return VantorelRpChat.Quote(text);
}

@addMethod(VantorelRpChat)
public func TestReplyId() -> Int32 {
  return this.replyId;
}
