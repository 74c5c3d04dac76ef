module Vantorel.Network.Managers

// The main menu in a session: the game goes straight into the base save once per game start,
// and the menu lists the server browser.

// Set once the main menu that ran the automatic load goes away: later visits show the menu.
@addField(DebugDataDef)
public let AutoContinueUsed: BlackboardID_Bool;

@wrapMethod(SingleplayerMenuGameController)
protected cb func OnSavesForLoadReady(saves: array<String>) -> Bool {
  let result = wrappedMethod(saves);
  if VantorelMP_IsActive() {
    VantorelAutoContinue.Run(this, saves);
  }
  return result;
}

@wrapMethod(SingleplayerMenuGameController)
protected cb func OnUninitialize() -> Bool {
  let result = wrappedMethod();
  if VantorelMP_IsActive() {
    VantorelAutoContinue.Board().SetBool(GetAllBlackboardDefs().DebugData.AutoContinueUsed, true);
  }
  return result;
}

@wrapMethod(SingleplayerMenuGameController)
protected func PopulateMenuItemList() {
  wrappedMethod();
  if VantorelMP_IsActive() {
    this.AddMenuItem("Server-Browser", n"OnBuyGame");
  }
}

public abstract class VantorelAutoContinue {
  public static func Board() -> ref<IBlackboard> {
    return GameInstance.GetBlackboardSystem(GetGameInstance()).Get(GetAllBlackboardDefs().DebugData);
  }

  // At the main menu, the first time in this game: the base save, else the last checkpoint;
  // before the server accepted the login the plug-in keeps the load until it does.
  public static func Run(menu: ref<SingleplayerMenuGameController>, saves: array<String>) {
    let handler = menu.GetSystemRequestsHandler();
    if !IsDefined(handler) || !handler.IsPreGame() || ArraySize(saves) == 0 {
      return;
    }
    if VantorelAutoContinue.Board().GetBool(GetAllBlackboardDefs().DebugData.AutoContinueUsed) {
      return;
    }
    let index = VantorelAutoContinue.BaseSave(saves);
    if index >= 0 {
      menu.GetRootWidget().SetVisible(false);
    }
    let net = GameInstance.GetNetworkGameSystem();
    if !IsDefined(net) {
      return;
    }
    if net.FullyConnected {
      if index >= 0 {
        handler.LoadSavedGame(index);
      } else {
        handler.LoadLastCheckpoint(false);
      }
      return;
    }
    if index >= 0 {
      net.EnqueueLoadSave(handler, index);
    } else {
      net.EnqueueLoadLastCheckpoint(handler);
    }
  }

  private static func BaseSave(saves: array<String>) -> Int32 {
    let i = 0;
    while i < ArraySize(saves) {
      if Equals(saves[i], "VantorelRP-Base") {
        return i;
      }
      i += 1;
    }
    return -1;
  }
}
