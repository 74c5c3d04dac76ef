module Vantorel.Rp

// The open ink chat box. The feature itself is still to come: until then a box holds no text.
public class VantorelRpChat {
  public static func Create(system: ref<VantorelRpSystem>, hud: ref<VantorelChatHud>, staff: Bool) -> ref<VantorelRpChat> {
    return new VantorelRpChat();
  }
  // The server line id the typed text answers; 0 for none.
  public func GetReplyId() -> Int32 {
    return 0;
  }
  public func GetText() -> String {
    return "";
  }
  public func ClearText() {}
}
