module Vantorel.Characters

import Vantorel.Network.Managers.VantorelSetHealth

// A chosen character starts the way the server keeps it, not the way the base save left the
// player: a fresh character's perks, attributes, levels and points, and a full health pool.
public func VantorelResetProgression(game: GameInstance) {
  let player = GetPlayer(game);
  if !IsDefined(player) {
    return;
  }
  let data = PlayerDevelopmentSystem.GetData(player);
  if IsDefined(data) {
    data.ResetNewPerks();
    data.SetAttribute(gamedataStatType.Reflexes, 3.0);
    data.SetAttribute(gamedataStatType.TechnicalAbility, 3.0);
    data.SetAttribute(gamedataStatType.Cool, 3.0);
    data.SetAttribute(gamedataStatType.Intelligence, 3.0);
    data.SetAttribute(gamedataStatType.Strength, 3.0);
    data.ResetAllProficiencies();
    data.SetLevel(gamedataProficiencyType.Level, 1, telemetryLevelGainReason.Ignore);
    data.SetLevel(gamedataProficiencyType.StreetCred, 1, telemetryLevelGainReason.Ignore);
    data.SetDevelopmentPoints(gamedataDevelopmentPointType.Attribute, 7);
    data.SetDevelopmentPoints(gamedataDevelopmentPointType.Primary, 0);
    data.SetDevelopmentPoints(gamedataDevelopmentPointType.Secondary, 0);
    data.SetDevelopmentPoints(gamedataDevelopmentPointType.Espionage, 0);
  }
  VantorelSetHealth(game, player.GetEntityID(), 100.0);
}
