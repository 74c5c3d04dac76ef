// The records' flats as the scripts read them: a flat's id is its record's id with ".flat"
// appended; a missing flat answers the default (an empty list for a list).

public abstract native class TDBID extends IScriptable {
  public static native func Append(id: TweakDBID, suffix: String) -> TweakDBID;
  // The id of a record by its name.
  public static native func Create(name: String) -> TweakDBID;
  public static native func ToStringDEBUG(id: TweakDBID) -> String;
}

public abstract native class TweakDBInterface extends IScriptable {
  public static native func GetCName(path: TweakDBID, defaultValue: CName) -> CName;
  public static native func GetCNameArray(path: TweakDBID) -> array<CName>;
  // The item record's type ("Wea_Katana", "Cyb_StrongArms"), None without one, the type's index
  // in the anim features' item types (-1 without one), and its tags.
  public static native func GetItemTypeName(record: TweakDBID) -> CName;
  public static native func GetItemTypeAnimFeatureIndex(record: TweakDBID) -> Int32;
  public static native func ItemRecordHasTag(record: TweakDBID, tag: CName) -> Bool;
}
