module Vantorel.Network.Managers

// The full-screen notice after a fatal disconnect. The plug-in asks for it every 2 s until it is
// open; without it the plug-in shows its own message box and ends the game.
public class VantorelFatalSystem extends ScriptableSystem {
  private let popup: ref<VantorelFatalScreen>;
  // Engine time of the last queueing.
  private let queuedAt: Float;

  public static func Get(game: GameInstance) -> ref<VantorelFatalSystem> {
    return GameInstance.GetScriptableSystemsContainer(game).Get(n"Vantorel.Network.Managers.VantorelFatalSystem") as VantorelFatalSystem;
  }

  // What the player reads for the plug-in's reason; a kick's reason is the server's own text.
  public static func Text(reason: String) -> String {
    if Equals(reason, "@noconn") {
      return "Нет связи с сервером.";
    }
    if Equals(reason, "@lost") {
      return "Соединение с сервером потеряно.";
    }
    if Equals(reason, "@auth") {
      return "Вход отклонён: сессия недействительна или аккаунт заблокирован. Войдите заново через лаунчер Vantorel.";
    }
    if Equals(reason, "@full") {
      return "Сервер заполнен, попробуйте позже.";
    }
    if Equals(reason, "@version") {
      return "Версия игры устарела: обновите мод через лаунчер Vantorel.";
    }
    return reason;
  }

  // True once the screen for the reason is open. A popup the UI system has not shown within
  // 6 s is queued anew.
  public func Ensure(reason: String) -> Bool {
    if this.IsOpen() {
      return true;
    }
    let game = this.GetGameInstance();
    let now = EngineTime.ToFloat(GameInstance.GetSimTime(game));
    if !IsDefined(this.popup) || now - this.queuedAt > 6.0 {
      this.popup = VantorelFatalScreen.Create(VantorelFatalSystem.Text(reason));
      this.queuedAt = now;
      GameInstance.GetUISystem(game).QueueEvent(ShowCustomPopupEvent.Create(this.popup));
    }
    return this.IsOpen();
  }

  private func IsOpen() -> Bool {
    return IsDefined(this.popup) && this.popup.IsOpen();
  }
}
