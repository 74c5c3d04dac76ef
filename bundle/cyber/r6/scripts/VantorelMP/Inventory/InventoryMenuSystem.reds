module Vantorel.Inventory

import Vantorel.Network.Managers.NetworkGameSystem
import Vantorel.Rp.VantorelRpSystem
import Vantorel.Characters.VantorelCharacterSystem

// What the ink menu asks of the inventory system, in one place: each answers simply until the
// system's own operations of the same meaning take its place.

// One line to the server's inventory (through the character channel).
@addMethod(VantorelServerInventory)
public func MenuSend(text: String) {
  let net = GameInstance.GetNetworkGameSystem();
  if IsDefined(net) {
    net.SendCharacterPacket(text);
  }
}

// The role-play core's cash; 0 before it knows it.
@addMethod(VantorelServerInventory)
public func MenuCash() -> Int32 {
  let rp = VantorelRpSystem.Get(GetGameInstance());
  return IsDefined(rp) ? Cast<Int32>(rp.GetCash()) : 0;
}

// The brand, and the character playing with the public id once one is selected.
@addMethod(VantorelServerInventory)
public func MenuCharacterLine() -> String {
  let line = "VANTOREL RP  ·  NIGHT CITY";
  let characters = VantorelCharacterSystem.Get(GetGameInstance());
  let character = IsDefined(characters) ? characters.GetSelected() : null;
  if IsDefined(character) {
    line += "  ·  " + StrUpper(character.FullName()) + "  ·  ID " + character.PublicIdText();
  }
  return line;
}
