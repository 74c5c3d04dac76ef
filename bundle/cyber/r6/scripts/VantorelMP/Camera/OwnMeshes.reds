module Vantorel.Camera

// The player's own body and weapon, hidden for now while the double shows the player.
public abstract class VantorelOwnMeshes {
  public static func Hide(player: ref<PlayerPuppet>) {
    VantorelOwnMeshes.SetHidden(player, true);
  }

  public static func AnyHidden(player: ref<PlayerPuppet>) -> Bool {
    if !IsDefined(player) {
      return false;
    }
    let weapon = player.GetActiveWeapon();
    return player.IsTemporarilyHidden() || IsDefined(weapon) && weapon.IsTemporarilyHidden();
  }

  public static func ShowAll(player: ref<PlayerPuppet>) {
    VantorelOwnMeshes.SetHidden(player, false);
  }

  // A weapon taken out while hidden is hidden on the next call.
  private static func SetHidden(player: ref<PlayerPuppet>, hidden: Bool) {
    if !IsDefined(player) {
      return;
    }
    if !Equals(player.IsTemporarilyHidden(), hidden) {
      player.TemporaryHide(hidden);
    }
    let weapon = player.GetActiveWeapon();
    if IsDefined(weapon) && !Equals(weapon.IsTemporarilyHidden(), hidden) {
      weapon.TemporaryHide(hidden);
    }
  }
}
