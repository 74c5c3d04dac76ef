module Vantorel.Rp

import Vantorel.Characters.VantorelCharacterSystem
import Vantorel.WebUI.VantorelUI_IsFocused

// Whether the chat may open now: on the page, which must not hold the keyboard already, or as the
// ink box, which shows only once the game's popup manager is up. Never over the admin menu, beside
// an open box, or off a played character.
public abstract class VantorelRpChatGate {
  public static func MayOpen(game: GameInstance, boxOpen: Bool, onPage: Bool) -> Bool {
    let admin = VantorelAdminSystem.Get(game);
    if IsDefined(admin) && admin.IsMenuOpen() || boxOpen {
      return false;
    }
    if onPage && VantorelUI_IsFocused() || !onPage && !VantorelRpChatGate.PopupsReady(game) {
      return false;
    }
    let characters = VantorelCharacterSystem.Get(game);
    if !IsDefined(characters) || !characters.IsPlaying() {
      return false;
    }
    return IsDefined(GetPlayer(game));
  }

  private static func PopupsReady(game: GameInstance) -> Bool {
    let popups = CustomPopupManager.Get(game);
    return IsDefined(popups) && popups.IsInitialized();
  }
}
