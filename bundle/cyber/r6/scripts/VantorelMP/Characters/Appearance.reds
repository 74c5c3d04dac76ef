module Vantorel.Characters

// The appearance editor's choices as the server stores them with a character.
public abstract class VantorelAppearance {
  // Entries option name + ":" + body part + ":" + current index, joined by ",", for every option
  // the editor shows and lets change; "" without the game's customization system.
  public static func Capture(game: GameInstance) -> String {
    let system = GameInstance.GetCharacterCustomizationSystem(game);
    if !IsDefined(system) {
      return "";
    }
    let entries = "";
    for option in system.GetUnitedOptions(true, true, true) {
      if IsDefined(option.info) && option.editable {
        let entry = VantorelAppearance.Key(option) + IntToString(option.GetCurrentIndex());
        entries = Equals(entries, "") ? entry : entries + "," + entry;
      }
    }
    return entries;
  }

  // The entry's head that names the option: name + ":" + body part + ":".
  public static func Key(option: ref<CharacterCustomizationOption>) -> String {
    return NameToString(option.info.name) + ":" + IntToString(EnumInt(option.bodyPart)) + ":";
  }
}
