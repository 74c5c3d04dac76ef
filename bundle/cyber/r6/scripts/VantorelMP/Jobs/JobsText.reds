module Vantorel.Jobs

import Vantorel.Characters.VantorelCharacter
import Vantorel.World.VantorelNumbers

// The faction texts of the server read into values: fields split at "|" with empty ones kept,
// records at "~" with empty ones dropped, a number that does not parse reads as the fallback.
public abstract class VantorelJobsText {
  // The field at the index, or "" past the end.
  public static func At(fields: array<String>, index: Int32) -> String {
    return index < ArraySize(fields) ? fields[index] : "";
  }

  public static func Whole(fields: array<String>, index: Int32, fallback: Int32) -> Int32 {
    return VantorelCharacter.Number(VantorelJobsText.At(fields, index), fallback);
  }

  // A coordinate; 0 for a field that is no finite number.
  public static func Coordinate(field: String) -> Float {
    return VantorelNumbers.IsNumber(field) ? VantorelNumbers.Finite(field) : 0.0;
  }

  // The fields from the index on, joined again: a free text that held "|" itself.
  public static func Rest(fields: array<String>, from: Int32) -> String {
    let text = "";
    let i = from;
    while i < ArraySize(fields) {
      text += i > from ? "|" + fields[i] : fields[i];
      i += 1;
    }
    return text;
  }

  // The records after the kind ("NEAR~a~b" gives a and b).
  public static func Records(text: String) -> array<String> {
    let records: array<String>;
    let parts = StrSplit(text, "~");
    let i = 1;
    while i < ArraySize(parts) {
      if StrLen(parts[i]) > 0 {
        ArrayPush(records, parts[i]);
      }
      i += 1;
    }
    return records;
  }

  public static func Position(fields: array<String>, first: Int32) -> Vector4 {
    return new Vector4(VantorelJobsText.Coordinate(VantorelJobsText.At(fields, first)), VantorelJobsText.Coordinate(VantorelJobsText.At(fields, first + 1)),
      VantorelJobsText.Coordinate(VantorelJobsText.At(fields, first + 2)), 1.0);
  }

  // "IDCARD|name|id|faction|rank" as the player reads it.
  public static func IdCard(fields: array<String>) -> String {
    let faction = VantorelJobsText.At(fields, 3);
    let text = "ID-КАРТА: " + VantorelJobsText.At(fields, 1) + "  #" + VantorelJobsText.At(fields, 2);
    if StrLen(faction) == 0 {
      return text + "  ·  гражданский";
    }
    return text + "  ·  " + faction + ", " + VantorelJobsText.At(fields, 4);
  }
}
