module Vantorel.Tests.Characters

// The base save's player is no fresh character: attributes raised, levels gained, points and
// perks bought.
public func TestSpoilProgression() {
  let data = PlayerDevelopmentSystem.GetData(GetPlayer(GetGameInstance()));
  data.SetAttribute(gamedataStatType.Reflexes, 9.0);
  data.SetAttribute(gamedataStatType.TechnicalAbility, 8.0);
  data.SetAttribute(gamedataStatType.Cool, 7.0);
  data.SetAttribute(gamedataStatType.Intelligence, 6.0);
  data.SetAttribute(gamedataStatType.Strength, 5.0);
  data.SetLevel(gamedataProficiencyType.Level, 20, telemetryLevelGainReason.Gameplay);
  data.SetLevel(gamedataProficiencyType.StreetCred, 15, telemetryLevelGainReason.Gameplay);
  data.SetLevel(gamedataProficiencyType.Assault, 4, telemetryLevelGainReason.Gameplay);
  data.SetDevelopmentPoints(gamedataDevelopmentPointType.Attribute, 1);
  data.SetDevelopmentPoints(gamedataDevelopmentPointType.Primary, 2);
  data.SetDevelopmentPoints(gamedataDevelopmentPointType.Secondary, 3);
  data.SetDevelopmentPoints(gamedataDevelopmentPointType.Espionage, 4);
  data.BuyNewPerk(n"Perk", true);
  data.BuyNewPerk(n"Perk", true);
}

// The five attributes, the levels of Level, StreetCred and Assault, the four kinds of points and
// the perks, in that order.
public func TestProgression() -> String {
  let data = PlayerDevelopmentSystem.GetData(GetPlayer(GetGameInstance()));
  return FloatToStringPrec(data.GetAttribute(gamedataStatType.Reflexes), 0) + " " + FloatToStringPrec(data.GetAttribute(gamedataStatType.TechnicalAbility), 0)
    + " " + FloatToStringPrec(data.GetAttribute(gamedataStatType.Cool), 0) + " " + FloatToStringPrec(data.GetAttribute(gamedataStatType.Intelligence), 0)
    + " " + FloatToStringPrec(data.GetAttribute(gamedataStatType.Strength), 0)
    + " | " + IntToString(data.GetProficiencyLevel(gamedataProficiencyType.Level)) + " " + IntToString(data.GetProficiencyLevel(gamedataProficiencyType.StreetCred))
    + " " + IntToString(data.GetProficiencyLevel(gamedataProficiencyType.Assault))
    + " | " + IntToString(data.GetDevelopmentPoints(gamedataDevelopmentPointType.Attribute)) + " " + IntToString(data.GetDevelopmentPoints(gamedataDevelopmentPointType.Primary))
    + " " + IntToString(data.GetDevelopmentPoints(gamedataDevelopmentPointType.Secondary)) + " " + IntToString(data.GetDevelopmentPoints(gamedataDevelopmentPointType.Espionage))
    + " | " + IntToString(data.GetPerkCount());
}
