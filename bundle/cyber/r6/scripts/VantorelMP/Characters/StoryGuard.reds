module Vantorel.Characters

import Vantorel.Strip.VantorelStrip

// The base save starts right after a story ending: once a character plays, the story's tracked
// quest is dropped again and again for the rest of the session, often at first and then every
// 10 s.
public class VantorelStoryGuard extends DelayCallback {
  private let game: GameInstance;
  private let ticks: Int32;

  public static func Start(game: GameInstance) {
    let guard = new VantorelStoryGuard();
    guard.game = game;
    guard.Arm(0.5);
  }

  public func Call() {
    this.ticks += 1;
    let journal = GameInstance.GetJournalManager(this.game);
    if IsDefined(journal) {
      journal.UntrackEntry();
    }
    this.Arm(this.ticks < 15 ? 2.0 : 10.0);
  }

  private func Arm(delay: Float) {
    GameInstance.GetDelaySystem(this.game).DelayCallback(this, delay, false);
  }
}

// The story's passenger has no place on a server's HUD.
@wrapMethod(hudJohnnyController)
protected cb func OnPlayerAttach(playerPuppet: ref<GameObject>) -> Bool {
  let result = wrappedMethod(playerPuppet);
  if VantorelMP_IsActive() {
    VantorelStrip.Hide(this.GetRootWidget());
  }
  return result;
}
