// The records' flats as the scripts read them: a flat's id is its record's id with ".flat"
// appended; a missing flat answers the default (an empty list for a list).

public abstract native class TDBID extends IScriptable {
  public static native func Append(id: TweakDBID, suffix: String) -> TweakDBID;
}

public abstract native class TweakDBInterface extends IScriptable {
  public static native func GetCName(path: TweakDBID, defaultValue: CName) -> CName;
  public static native func GetCNameArray(path: TweakDBID) -> array<CName>;
}
