// The records' flats as the scripts read them: a flat's id is its record's id with ".flat"
// appended; a missing flat answers the default (an empty list for a list).

public abstract native class TDBID extends IScriptable {
  public static native func Append(id: TweakDBID, suffix: String) -> TweakDBID;
  // The id of a record by its name.
  public static native func Create(name: String) -> TweakDBID;
  public static native func ToStringDEBUG(id: TweakDBID) -> String;
  // False for the empty id.
  public static native func IsValid(id: TweakDBID) -> Bool;
}

public abstract native class TweakDBInterface extends IScriptable {
  public static native func GetCName(path: TweakDBID, defaultValue: CName) -> CName;
  public static native func GetCNameArray(path: TweakDBID) -> array<CName>;
  public static native func GetString(path: TweakDBID, defaultValue: String) -> String;
  public static native func GetBool(path: TweakDBID, defaultValue: Bool) -> Bool;
  public static native func GetFloat(path: TweakDBID, defaultValue: Float) -> Float;
  // The id of the record the flat refers to.
  public static native func GetForeignKey(path: TweakDBID, defaultValue: TweakDBID) -> TweakDBID;
  // The item record's type ("Wea_Katana", "Cyb_StrongArms"), None without one, the type's index
  // in the anim features' item types (-1 without one), and its tags.
  public static native func GetItemTypeName(record: TweakDBID) -> CName;
  public static native func GetItemTypeAnimFeatureIndex(record: TweakDBID) -> Int32;
  public static native func ItemRecordHasTag(record: TweakDBID, tag: CName) -> Bool;
  // The item record's category ("Weapon", "Clothing", "Consumable"), None without one.
  public static native func GetItemCategoryName(record: TweakDBID) -> CName;
  // The area the item is equipped in; Invalid for an item that is not equipped anywhere.
  public static native func GetItemEquipArea(record: TweakDBID) -> gamedataEquipmentArea;
  // Whether the item is placed in that attachment slot ("AttachmentSlots.RightArm").
  public static native func ItemRecordHasPlacementSlot(record: TweakDBID, slot: TweakDBID) -> Bool;
  // Whether the database has the item record at all.
  public static native func HasItemRecord(record: TweakDBID) -> Bool;
  // Whether the item offers the use action ("Eat", "Drink", "Consume").
  public static native func ItemRecordHasAction(record: TweakDBID, action: CName) -> Bool;
  // The quality ("Common", "Rare", ...), None without one.
  public static native func GetItemQualityName(record: TweakDBID) -> CName;
  // The localised name and description; empty without them.
  public static native func GetItemDisplayName(record: TweakDBID) -> String;
  public static native func GetItemDescription(record: TweakDBID) -> String;
  // The arms a weapon puts into the arm slot while holstered (the fists' own arms); empty for none.
  public static native func GetItemHolsteredItem(record: TweakDBID) -> TweakDBID;
}

// The areas of a character's equipment; the cyberware areas end in "CW".
enum gamedataEquipmentArea {
  Invalid = 0,
  Weapon = 1,
  Head = 2,
  Face = 3,
  OuterChest = 4,
  InnerChest = 5,
  Legs = 6,
  Feet = 7,
  Outfit = 8,
  RightArm = 9,
  BaseFists = 10,
  UnderwearTop = 11,
  UnderwearBottom = 12,
  ArmsCW = 13,
  HandsCW = 14,
  EyesCW = 15,
  FrontalCortexCW = 16,
  SystemReplacementCW = 17,
  NervousSystemCW = 18,
  MusculoskeletalSystemCW = 19,
  CardiovascularSystemCW = 20,
  ImmuneSystemCW = 21,
  IntegumentarySystemCW = 22,
  LegsCW = 23,
  QuickSlot = 24,
  Consumable = 25,
  Gadget = 26,
  PersonalLink = 27,
}
