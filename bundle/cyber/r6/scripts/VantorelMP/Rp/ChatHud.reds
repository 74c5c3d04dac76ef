module Vantorel.Rp

// The chat history with its HUD log and speech bubbles. The feature itself is still to come:
// until then lines go nowhere.
public class VantorelChatHud {
  public static func Create(game: GameInstance) -> ref<VantorelChatHud> {
    return new VantorelChatHud();
  }
  // Arms the log's timer.
  public func Start() {}
  public func SetWeb(web: ref<VantorelHudWeb>) {}
  // One "CHAT|" text.
  public func OnChat(packet: String) {}
  // A line made on the client (server messages, announcements).
  public func AddLine(text: String, channel: CName) {}
  public func SetBox(box: ref<VantorelRpChat>) {}
  public func Scroll(delta: Int32) {}
  public func ClearBubbles() {}
}
