module Vantorel.Tests.Characters

// The player gains an item, money and experience (a debug grant, the one a session lets through),
// each through the game's own systems.
public func TestGainEverything() {
  let game = GetGameInstance();
  let player = GetPlayer(game);
  let transactions = GameInstance.GetTransactionSystem(game);
  transactions.GiveItem(player, ItemID.FromTDBID(t"Items.Jacket"), 1);
  transactions.GiveItem(player, MarketSystem.Money(), 50);
  PlayerDevelopmentSystem.GetData(player).AddExperience(100, gamedataProficiencyType.Level, true);
}
