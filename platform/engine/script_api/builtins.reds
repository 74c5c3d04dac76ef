// The script machine's own functions: text, numbers, arrays and the generic intrinsics.

public static native func StrLen(s: String) -> Int32;
public static native func StrLeft(s: String, count: Int32) -> String;
public static native func StrRight(s: String, count: Int32) -> String;
public static native func StrMid(s: String, start: Int32, count: Int32) -> String;
public static native func StrFindFirst(s: String, part: String) -> Int32;
public static native func StrReplace(s: String, what: String, with: String) -> String;
public static native func StrReplaceAll(s: String, what: String, with: String) -> String;
public static native func StrBeginsWith(s: String, prefix: String) -> Bool;
public static native func StrEndsWith(s: String, suffix: String) -> Bool;
public static native func StrContains(s: String, part: String) -> Bool;
public static native func StrLower(s: String) -> String;
public static native func StrUpper(s: String) -> String;
// Empty fields are kept: "a||b" gives three.
public static native func StrSplit(s: String, separator: String) -> array<String>;
public static native func StringToInt(s: String) -> Int32;
// Decimal digits only, up to the largest Uint64; 0 for anything else.
public static native func StringToUint64(s: String) -> Uint64;
public static native func StringToFloat(s: String) -> Float;
public static native func StringToName(s: String) -> CName;
public static native func IntToString(value: Int32) -> String;
public static native func FloatToString(value: Float) -> String;
public static native func FloatToStringPrec(value: Float, decimals: Int32) -> String;
public static native func NameToString(name: CName) -> String;

public static native func Abs(value: Int32) -> Int32;
public static native func Min(a: Int32, b: Int32) -> Int32;
public static native func Max(a: Int32, b: Int32) -> Int32;
public static native func AbsF(value: Float) -> Float;
public static native func MinF(a: Float, b: Float) -> Float;
public static native func MaxF(a: Float, b: Float) -> Float;
public static native func ClampF(value: Float, low: Float, high: Float) -> Float;
public static native func SqrtF(value: Float) -> Float;
public static native func PowF(base: Float, exponent: Float) -> Float;
public static native func SinF(radians: Float) -> Float;
public static native func CosF(radians: Float) -> Float;
public static native func TanF(radians: Float) -> Float;
public static native func AtanF(y: Float, x: Float) -> Float;
public static native func Deg2Rad(degrees: Float) -> Float;
public static native func Rad2Deg(radians: Float) -> Float;
public static native func FloorF(value: Float) -> Int32;
public static native func CeilF(value: Float) -> Int32;
public static native func RoundF(value: Float) -> Int32;
public static native func RandRange(low: Int32, high: Int32) -> Int32;
public static native func RandRangeF(low: Float, high: Float) -> Float;

public static native func ArraySize<T>(items: array<T>) -> Int32;
public static native func ArrayPush<T>(items: array<T>, item: T);
public static native func ArrayPop<T>(items: array<T>) -> T;
public static native func ArrayClear<T>(items: array<T>);
public static native func ArrayContains<T>(items: array<T>, item: T) -> Bool;
public static native func ArrayRemove<T>(items: array<T>, item: T) -> Bool;
public static native func ArrayErase<T>(items: array<T>, index: Int32) -> Bool;
public static native func ArrayInsert<T>(items: array<T>, index: Int32, item: T);
public static native func ArrayResize<T>(items: array<T>, size: Int32);
public static native func ArrayLast<T>(items: array<T>) -> T;

public static native func IsDefined<T>(value: T) -> Bool;
public static native func Cast<T, U>(value: U) -> T;
public static native func IntEnum<E>(value: Int32) -> E;
public static native func EnumInt<E>(value: E) -> Int64;
public static native func Equals<T>(a: T, b: T) -> Bool;
