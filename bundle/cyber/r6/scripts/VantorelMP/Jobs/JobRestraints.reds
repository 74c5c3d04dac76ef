module Vantorel.Jobs


// Handcuffs and the wanted level on the local player, as the server sets them. While either
// holds, a tick every 2 s puts back what the game took away (a cuff effect, the heat stage).
public class VantorelJobRestraints {
  private let game: GameInstance;
  private let cuffed: Bool;
  private let wanted: Int32;
  private let reason: String;
  private let ticking: Bool;

  public static func Create(game: GameInstance) -> ref<VantorelJobRestraints> {
    let restraints = new VantorelJobRestraints();
    restraints.game = game;
    return restraints;
  }

  public func SetCuffed(on: Bool) {
    this.cuffed = on;
    if on {
      this.ApplyCuffs();
      VantorelJobsSystem.Get(this.game).Notify("Вы в наручниках", 4.0);
      this.StartTick();
      return;
    }
    this.RemoveCuffs();
  }

  public func SetWanted(level: Int32, reason: String) {
    let changed = level != this.wanted;
    this.wanted = level;
    this.reason = reason;
    this.SetHeat();
    if changed {
      VantorelJobsSystem.Get(this.game).Notify(level > 0 ? "РОЗЫСК NCPD " + IntToString(level) + "*: " + reason : "Розыск снят", 6.0);
    }
    if level > 0 {
      this.StartTick();
    }
  }

  // Every 2 s while cuffed or wanted.
  public func Tick() {
    if !this.cuffed && this.wanted <= 0 {
      this.ticking = false;
      return;
    }
    if this.cuffed {
      this.ApplyCuffs();
    }
    let prevention = PreventionSystem.Get(this.game);
    if this.wanted > 0 && IsDefined(prevention) && prevention.GetHeatStage() != Min(this.wanted, 5) {
      this.SetHeat();
    }
    VantorelJobRestraintTick.After(this);
  }

  public func Game() -> GameInstance {
    return this.game;
  }

  private func StartTick() {
    if this.ticking {
      return;
    }
    this.ticking = true;
    VantorelJobRestraintTick.After(this);
  }

  private func SetHeat() {
    let prevention = PreventionSystem.Get(this.game);
    if IsDefined(prevention) {
      prevention.VantorelSetHeat(this.wanted);
    }
  }

  private func ApplyCuffs() {
    let player = GetPlayer(this.game);
    if !IsDefined(player) {
      return;
    }
    let effects = GameInstance.GetStatusEffectSystem(this.game);
    let id = player.GetEntityID();
    for effect in VantorelJobRestraints.CuffEffects() {
      if !effects.HasStatusEffect(id, effect) {
        effects.ApplyStatusEffect(id, effect);
      }
    }
  }

  private func RemoveCuffs() {
    let player = GetPlayer(this.game);
    if !IsDefined(player) {
      return;
    }
    let effects = GameInstance.GetStatusEffectSystem(this.game);
    for effect in VantorelJobRestraints.CuffEffects() {
      effects.RemoveStatusEffect(player.GetEntityID(), effect);
    }
  }

  private static func CuffEffects() -> array<TweakDBID> {
    return [t"GameplayRestriction.NoCombat", t"GameplayRestriction.NoJump", t"BaseStatusEffect.Encumbered"];
  }

}

public class VantorelJobRestraintTick extends DelayCallback {
  private let restraints: wref<VantorelJobRestraints>;

  public static func After(restraints: ref<VantorelJobRestraints>) {
    let tick = new VantorelJobRestraintTick();
    tick.restraints = restraints;
    GameInstance.GetDelaySystem(restraints.Game()).DelayCallback(tick, 2.0, false);
  }

  public func Call() {
    if IsDefined(this.restraints) {
      this.restraints.Tick();
    }
  }
}
