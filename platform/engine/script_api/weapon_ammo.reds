// A weapon's magazine and ammunition, and whether a weapon item shoots or strikes.

// The rounds in the weapon's magazine now, and what the magazine holds; 0 for a melee weapon.
@addMethod(WeaponObject)
public static native func GetMagazineAmmoCount(weapon: ref<WeaponObject>) -> Int32;

@addMethod(WeaponObject)
public static native func GetMagazineCapacity(weapon: ref<WeaponObject>) -> Int32;

// The item of the weapon's ammunition; an invalid id for a weapon without one.
@addMethod(WeaponObject)
public static native func GetAmmoType(weapon: ref<WeaponObject>) -> ItemID;

@addMethod(WeaponObject)
public static native func IsRanged(itemID: ItemID) -> Bool;

@addMethod(WeaponObject)
public static native func IsMelee(itemID: ItemID) -> Bool;
