module Vantorel.Rp

// The open ink chat box, a popup over the game. The feature itself is still to come: until then a
// box holds no text and shows nothing. On hiding it tells the RP system, which lets it go.
public class VantorelRpChat extends InGamePopup {
  private let system: wref<VantorelRpSystem>;

  public static func Create(system: ref<VantorelRpSystem>, hud: ref<VantorelChatHud>, staff: Bool) -> ref<VantorelRpChat> {
    let chat = new VantorelRpChat();
    chat.system = system;
    return chat;
  }
  // The server line id the typed text answers; 0 for none.
  public func GetReplyId() -> Int32 {
    return 0;
  }
  public func GetText() -> String {
    return "";
  }
  public func ClearText() {}

  protected cb func OnDetach() {
    if IsDefined(this.system) {
      this.system.OnChatClosed(this);
    }
  }
}
