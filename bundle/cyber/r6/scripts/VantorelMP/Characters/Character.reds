module Vantorel.Characters

import Vantorel.World.VantorelNumbers

// A character of the player's account, as the server's record gives it.
public class VantorelCharacter {
  // The server's id, used to delete and select; -1 when the record's id is no number.
  public let id: Int32;
  public let name: String;
  public let surname: String;
  // "f" for a female body; anything else is male.
  public let gender: String;
  public let backstory: String;
  // The editor's options as "name:part:index" entries joined by ","; "" for the base look.
  public let appearance: String;
  public let lastPlayed: Int32;
  public let origin: String;
  // The id shown to players; 0 when the record has none.
  public let publicId: Int32;
  // The look stored with the character; "" when none was stored.
  public let body: String;
  // Clothes as "Area=ItemId" pairs joined by ","; may be empty.
  public let worn: String;
  // The record carried the worn field at all (even empty).
  public let hasWorn: Bool;

  // Fields id, name, surname, gender, backstory, appearance, lastPlayed, then origin and public id
  // (both from 9 fields), body (from 10) and worn (from 11); null under 7 fields.
  public static func FromRecord(record: String) -> ref<VantorelCharacter> {
    let fields = StrSplit(record, "|");
    let count = ArraySize(fields);
    if count < 7 {
      return null;
    }
    let character = new VantorelCharacter();
    character.id = VantorelCharacter.Number(fields[0], -1);
    character.name = fields[1];
    character.surname = fields[2];
    character.gender = fields[3];
    character.backstory = fields[4];
    character.appearance = fields[5];
    character.lastPlayed = VantorelCharacter.Number(fields[6], 0);
    if count >= 9 {
      character.origin = fields[7];
      character.publicId = VantorelCharacter.Number(fields[8], 0);
    }
    if count >= 10 {
      character.body = fields[9];
    }
    if count >= 11 {
      character.worn = fields[10];
      character.hasWorn = true;
    }
    return character;
  }

  // A whole number, or the fallback for any other text.
  public static func Number(text: String, fallback: Int32) -> Int32 {
    if !VantorelNumbers.IsNumber(text) || StrContains(text, ".") {
      return fallback;
    }
    return StringToInt(text);
  }

  public func IsFemale() -> Bool {
    return Equals(this.gender, "f");
  }

  public func FullName() -> String {
    return this.name + " " + this.surname;
  }

  public func PublicIdText() -> String {
    return this.publicId > 0 ? "#" + IntToString(this.publicId) : "#-";
  }

  public func AppearanceCount() -> Int32 {
    return Equals(this.appearance, "") ? 0 : ArraySize(StrSplit(this.appearance, ","));
  }
}
