module Vantorel.Characters

// A character answer of the server: records split at "~" (empty ones dropped), the first split
// at "|" with empty fields kept; its first field is the kind ("LIST", "ERROR", "CREATED",
// "SELECTED").
public class VantorelCharacterAnswer {
  public let kind: String;
  // The first record's fields.
  public let head: array<String>;
  // The first record after its kind.
  public let body: String;
  // The records after the first.
  public let records: array<String>;

  // Null for a text without records.
  public static func Parse(text: String) -> ref<VantorelCharacterAnswer> {
    let records: array<String>;
    for record in StrSplit(text, "~") {
      if !Equals(record, "") {
        ArrayPush(records, record);
      }
    }
    if ArraySize(records) == 0 {
      return null;
    }
    let answer = new VantorelCharacterAnswer();
    answer.head = StrSplit(records[0], "|");
    answer.kind = answer.head[0];
    answer.body = StrMid(records[0], StrLen(answer.kind) + 1, StrLen(records[0]));
    ArrayErase(records, 0);
    answer.records = records;
    return answer;
  }

  // LIST: the head's second field, 3 when absent or no number.
  public func MaxSlots() -> Int32 {
    return ArraySize(this.head) > 1 ? VantorelCharacter.Number(this.head[1], 3) : 3;
  }

  // LIST: the characters of the records that parse, in the server's order.
  public func Characters() -> array<ref<VantorelCharacter>> {
    let characters: array<ref<VantorelCharacter>>;
    for record in this.records {
      let character = VantorelCharacter.FromRecord(record);
      if IsDefined(character) {
        ArrayPush(characters, character);
      }
    }
    return characters;
  }

  // CREATED and SELECTED: the one character; null when its record does not parse.
  public func Character() -> ref<VantorelCharacter> {
    return VantorelCharacter.FromRecord(this.body);
  }

  // ERROR: the server's message, "Ошибка" when it has none.
  public func Message() -> String {
    return Equals(this.body, "") ? "Ошибка" : this.body;
  }
}
