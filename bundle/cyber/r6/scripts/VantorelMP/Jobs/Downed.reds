module Vantorel.Jobs

import Vantorel.Characters.VantorelCharacterSystem
import Vantorel.Network.Managers.*
import Vantorel.Rp.VantorelRpScreen

// The downed state: the game's own death never ends a session. The local player stays immortal,
// the server decides when he is down and when he may wake up in hospital, and the death screen
// shows what it says. Kept by the jobs system, which hands it its texts, keys and events.
public class VantorelDowned {
  private let game: GameInstance;
  private let downed: Bool;
  private let left: Int32;
  private let screen: ref<VantorelDeathScreen>;
  // Simulation seconds of the last "/downed_self"; long ago at first.
  private let reportedAt: Float;
  // Simulation seconds at which the resurrect window closes; 0 while none is open.
  private let resurrectUntil: Float;
  private let vital: Bool;

  public func Game() -> GameInstance {
    return this.game;
  }

  public static func Create(game: GameInstance) -> ref<VantorelDowned> {
    let downed = new VantorelDowned();
    downed.game = game;
    downed.reportedAt = -1000.0;
    return downed;
  }

  // True when the text ("DOWNED|…", "DOWNED_END") was the downed state's.
  public func Route(text: String) -> Bool {
    if Equals(text, "DOWNED_END") {
      this.End();
      return true;
    }
    if !StrBeginsWith(text, "DOWNED|") {
      return false;
    }
    let fields = StrSplit(text, "|");
    if ArraySize(fields) < 8 {
      VantorelDowned.Log("a DOWNED text of " + IntToString(ArraySize(fields)) + " fields, padded");
    }
    this.Down(VantorelDeathInfo.FromFields(fields));
    return true;
  }

  // The vital tick, from the first faction state on, for the session.
  public func StartVital() {
    if this.vital {
      return;
    }
    this.vital = true;
    VantorelVitalTick.Arm(this);
  }

  public func IsDowned() -> Bool {
    return this.downed;
  }

  // A released key; true when the downed state took it (nothing else acts while down).
  public func OnKey(key: EInputKey) -> Bool {
    if !this.downed {
      return false;
    }
    if Equals(key, EInputKey.IK_E) {
      this.Send("/downed_call");
    } else if Equals(key, EInputKey.IK_R) {
      this.Send("/downed_report");
    } else if Equals(key, EInputKey.IK_Enter) && this.left <= 0 {
      this.Send("/respawn_hospital");
    }
    return true;
  }

  // The server sees the player alive while the game may still hold him in its own death (a fall,
  // a hit past immortality): the game's death decision is then sent to its resurrect for a while.
  public func OnServerAlive() {
    if this.downed || !VantorelDowned.GameHoldsDead(this.game) {
      return;
    }
    this.resurrectUntil = this.Now() + 20.0;
  }

  // The page answered a death-screen update.
  public func OnDeathShown() {
    if IsDefined(this.screen) {
      this.screen.OnShown();
    }
  }

  // The game's death decision goes to its resurrect state while this holds.
  public func WantsResurrect() -> Bool {
    return this.resurrectUntil > 0.0 && this.Now() < this.resurrectUntil;
  }

  // The game left its resurrect state: no self-report for the next seconds, and no death menu.
  public func OnResurrected() {
    this.resurrectUntil = 0.0;
    this.reportedAt = this.Now();
    let states = VantorelPlayerStates(this.game);
    if IsDefined(states) {
      states.SetBool(GetAllBlackboardDefs().PlayerStateMachine.DisplayDeathMenu, false);
    }
  }

  // The game asked for its death menu.
  public func OnLocalDeath() {
    if this.downed || this.Now() - this.reportedAt < 2.0 {
      return;
    }
    this.Report();
  }

  // Each half second: the player stays immortal, and a health at the floor tells the server.
  public func Vital() {
    if !VantorelCharacterSystem.Get(this.game).IsPlaying() {
      return;
    }
    let player = GetPlayer(this.game);
    if !IsDefined(player) {
      return;
    }
    let id = player.GetEntityID();
    let gods = GameInstance.GetGodModeSystem(this.game);
    if !gods.HasGodMode(id, gameGodModeType.Immortal) {
      gods.AddGodMode(id, gameGodModeType.Immortal, n"VantorelDowned");
    }
    let health = GameInstance.GetStatPoolsSystem(this.game).GetStatPoolValue(ToStatsObjectID(id), gamedataStatPoolType.Health, true);
    if !this.downed && health <= 1.5 && this.Now() - this.reportedAt > 5.0 {
      this.Report();
    }
  }

  private func Down(info: ref<VantorelDeathInfo>) {
    if !this.downed {
      this.downed = true;
      VantorelJobsSystem.Get(this.game).HideHint();
      this.Restrict(true);
      this.screen = VantorelDeathScreen.Create();
    }
    if !IsDefined(this.screen) {
      this.screen = VantorelDeathScreen.Create();
    }
    this.left = info.left;
    this.screen.Update(info);
  }

  private func End() {
    if !this.downed {
      return;
    }
    this.downed = false;
    this.left = 0;
    this.Restrict(false);
    if IsDefined(this.screen) {
      this.screen.Remove();
      this.screen = null;
    }
    this.OnServerAlive();
  }

  private func Restrict(on: Bool) {
    let player = GetPlayer(this.game);
    if !IsDefined(player) {
      return;
    }
    let id = player.GetEntityID();
    let effects = GameInstance.GetStatusEffectSystem(this.game);
    let restrictions: array<TweakDBID>;
    ArrayPush(restrictions, t"GameplayRestriction.NoMovement");
    ArrayPush(restrictions, t"GameplayRestriction.NoCombat");
    ArrayPush(restrictions, t"GameplayRestriction.NoJump");
    for restriction in restrictions {
      if on {
        effects.ApplyStatusEffect(id, restriction);
      } else {
        effects.RemoveStatusEffect(id, restriction);
      }
    }
  }

  private func Report() {
    this.reportedAt = this.Now();
    this.Send("/downed_self");
  }

  private func Send(command: String) {
    VantorelJobsSystem.Get(this.game).Send(command);
  }

  private func Now() -> Float {
    return VantorelRpScreen.Now(this.game);
  }

  // The player state machine holds the player dead.
  private static func GameHoldsDead(game: GameInstance) -> Bool {
    let states = VantorelPlayerStates(game);
    return IsDefined(states) && states.GetInt(n"Vitals") == Cast<Int32>(EnumInt(gamePSMVitals.Dead));
  }

  public static func Log(text: String) {
    let net = GameInstance.GetNetworkGameSystem();
    if IsDefined(net) {
      net.Log("[downed] " + text);
    }
  }
}

// The vital tick: every half second for the session.
public class VantorelVitalTick extends DelayCallback {
  private let downed: wref<VantorelDowned>;

  public static func Arm(downed: ref<VantorelDowned>) {
    let tick = new VantorelVitalTick();
    tick.downed = downed;
    GameInstance.GetDelaySystem(downed.Game()).DelayCallback(tick, 0.5, false);
  }

  public func Call() {
    let downed = this.downed;
    if !IsDefined(downed) {
      return;
    }
    downed.Vital();
    GameInstance.GetDelaySystem(downed.Game()).DelayCallback(this, 0.5, false);
  }
}
