module Vantorel.Characters

// The appearance editor's choices as the server stores them with a character.
public abstract class VantorelAppearance {
  // Entries option name + ":" + body part + ":" + current index, joined by ","; "" without the
  // game's customization system. The body part is the option group (0 head, 1 body, 2 arms).
  public static func Capture(game: GameInstance) -> String {
    let system = GameInstance.GetCharacterCustomizationSystem(game);
    if !IsDefined(system) {
      return "";
    }
    let entries = "";
    let part = 0;
    while part < 3 {
      for option in system.GetOptions(part) {
        let entry = NameToString(option.GetName()) + ":" + IntToString(part) + ":" + IntToString(option.GetCurrentIndex());
        entries = Equals(entries, "") ? entry : entries + "," + entry;
      }
      part += 1;
    }
    return entries;
  }
}
