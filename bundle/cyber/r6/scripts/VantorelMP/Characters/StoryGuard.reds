module Vantorel.Characters

import Vantorel.Strip.VantorelStrip
import Vantorel.Network.Managers.VantorelPlayerStates

// The base save starts right after a story ending: once a character plays, the story's tracked
// quest is dropped and any story scene that takes the controls is run to its end, again and
// again for the rest of the session, often at first and then every 10 s.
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
    this.EndScene();
    this.Arm(this.ticks < 15 ? 2.0 : 10.0);
  }

  private func EndScene() {
    let states = VantorelPlayerStates(this.game);
    if !IsDefined(states) {
      return;
    }
    let tier = states.GetInt(n"SceneTier");
    if tier < Cast<Int32>(EnumInt(GameplayTier.Tier3_LimitedGameplay)) {
      return;
    }
    let system = VantorelCharacterSystem.Get(this.game);
    if IsDefined(system) {
      system.Log("story scene at tier " + IntToString(tier));
    }
    let scenes = GameInstance.GetSceneSystem(this.game);
    if !IsDefined(scenes) {
      return;
    }
    let scene = scenes.GetScriptInterface();
    if IsDefined(scene) && scene.IsFastForwardingAllowed() && !scene.IsFastForwardingActive() {
      scene.FastForwardingActivate(scnFastForwardMode.Default);
    }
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
