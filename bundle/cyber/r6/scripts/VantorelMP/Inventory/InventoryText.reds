module Vantorel.Inventory

import Vantorel.Characters.VantorelCharacter
import Vantorel.World.VantorelNumbers

// The server's inventory texts read into stacks. Fields are separated by "|" (empty ones kept),
// records by "~" (empty ones dropped); a field that should be a number and is not reads as the
// caller's fallback.
public abstract class VantorelInventoryText {
  public static func Fields(text: String) -> array<String> {
    return StrSplit(text, "|");
  }

  public static func Records(text: String) -> array<String> {
    let records: array<String>;
    for record in StrSplit(text, "~") {
      if StrLen(record) > 0 {
        ArrayPush(records, record);
      }
    }
    return records;
  }

  public static func Whole(field: String, fallback: Int32) -> Int32 {
    return VantorelCharacter.Number(field, fallback);
  }

  public static func Kg(field: String) -> Float {
    return VantorelNumbers.Finite(field);
  }

  // The field at the index, or "" past the end.
  public static func At(fields: array<String>, index: Int32) -> String {
    return index < ArraySize(fields) ? fields[index] : "";
  }

  // What follows the first `count` fields, with its own "|" kept: a free text at the end of a line.
  public static func Rest(text: String, count: Int32) -> String {
    let start = 0;
    let i = 0;
    while i < count {
      let found = StrFindFirst(StrMid(text, start, StrLen(text) - start), "|");
      if found < 0 {
        return "";
      }
      start += found + 1;
      i += 1;
    }
    return StrMid(text, start, StrLen(text) - start);
  }

  // "uid|tdb|qty|slot" of FULL; null for a record of fewer than 4 fields.
  public static func Issued(record: String) -> ref<VantorelServerItem> {
    let fields = VantorelInventoryText.Fields(record);
    if ArraySize(fields) < 4 {
      return null;
    }
    return VantorelServerItem.Make(VantorelInventoryText.Whole(fields[0], -1), fields[1], VantorelInventoryText.Whole(fields[2], 1), fields[3]);
  }

  // "uid|tdb|qty|section|pos|slot|kg" of STATE; null for fewer than 7 fields.
  public static func Shown(record: String) -> ref<VantorelUiItem> {
    let fields = VantorelInventoryText.Fields(record);
    if ArraySize(fields) < 7 {
      return null;
    }
    let item = new VantorelUiItem();
    item.uid = VantorelInventoryText.Whole(fields[0], 0);
    item.tdb = fields[1];
    item.qty = VantorelInventoryText.Whole(fields[2], 1);
    item.section = fields[3];
    item.pos = VantorelInventoryText.Whole(fields[4], -1);
    item.slot = fields[5];
    item.kg = VantorelInventoryText.Kg(fields[6]);
    return item;
  }

  // "uid|tdb|qty|pos|kg" of CONT; null for fewer than 5 fields.
  public static func Contained(record: String) -> ref<VantorelUiItem> {
    let fields = VantorelInventoryText.Fields(record);
    if ArraySize(fields) < 5 {
      return null;
    }
    let item = new VantorelUiItem();
    item.uid = VantorelInventoryText.Whole(fields[0], 0);
    item.tdb = fields[1];
    item.qty = VantorelInventoryText.Whole(fields[2], 1);
    item.section = "cont";
    item.pos = VantorelInventoryText.Whole(fields[3], -1);
    item.kg = VantorelInventoryText.Kg(fields[4]);
    return item;
  }

  // The quick slots' uids joined by ","; five, 0 where the text has none.
  public static func Quick(text: String) -> array<Int32> {
    let parts = StrSplit(text, ",");
    let quick: array<Int32>;
    let i = 0;
    while i < 5 {
      ArrayPush(quick, i < ArraySize(parts) ? VantorelInventoryText.Whole(parts[i], 0) : 0);
      i += 1;
    }
    return quick;
  }
}
