module Vantorel.World

// The map key in a session tries the own map first; the game's map opens only when it declines.
@wrapMethod(gameuiInGameMenuGameController)
public func OpenShortcutMenu(actionName: CName) {
  if VantorelMP_IsActive() && Equals(actionName, n"OpenMapMenu") {
    let map = VantorelOwnMap.Get(GetGameInstance());
    if IsDefined(map) && map.TryOpen() {
      return;
    }
  }
  wrappedMethod(actionName);
}
