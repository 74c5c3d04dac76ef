module Vantorel.Phone

// The optics hub. The feature itself is still to come: until then this answers what a missing
// feature answers.
public class VantorelGlassesSystem extends ScriptableSystem {
  public static func Get(game: GameInstance) -> ref<VantorelGlassesSystem> {
    return GameInstance.GetScriptableSystemsContainer(game).Get(n"Vantorel.Phone.VantorelGlassesSystem") as VantorelGlassesSystem;
  }
  // Opens the optics hub, or closes it when open.
  public func Toggle() {}

  // Closes the optics hub when open; still to come.
  public func Close() {}

  // Opens the world map from the optics hub.
  public func OpenWorldMap() {}

  // The server's call list of the player's service ("MDT|CALLS~…"). No optics hub yet: unused.
  public func OnServiceCalls(text: String) {}

  // Calls were closed, taken or cleared. No optics hub yet: nothing to redraw.
  public func OnCallsChanged() {}

  // Opens the optics hub on one of its apps ("jobs": the civil jobs page); still to come.
  public func OpenApp(app: String) {}

  // A page command of this system's group: the whole event name and the payload.
  public func OnWeb(event: String, payload: String) {}
}
