// The language's semantics, row by row: each case is a script function whose result (as text)
// must be exactly the expected one.
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/scriptvm/script_test_fixture.h"

namespace ScriptVM {
namespace {

// One case of the table. The body is pasted into a generated function, so it has to return a
// String on every path or that function will not load.
struct Row {
    // Shown only when the row's result differs, to tell which rule broke.
    const char* topic;
    const char* body;  // statements of a function returning String
    const char* expected;
};

// The raw strings end at `)~`, so quotes and parentheses can stand in a body unescaped. Some
// results worked out: 65536 * 65536 is 2^32, whose low 32 bits are 0; 300 cast to Int8 is 300 -
// 256 = 44; 0.125 and 0.375 are exact in binary, so two decimals are a tie that goes to the even
// digit, 0.12 and 0.38; the `continue` row adds 1 + 3 + 5 + 7 = 16; the switch row gives "ab" for
// 0 by falling through, "b" for 1 and "d" for 2 and 3, hence "abbdd".
const Row kRows[] = {
    // integers
    {"Int32 + wraps", R"~(let a: Int32 = 2147483647; return s"\(a + 1)";)~", R"~(-2147483648)~"},
    {"Int32 - wraps", R"~(let a: Int32 = -2147483648; return s"\(a - 1)";)~", R"~(2147483647)~"},
    {"Int32 * wraps", R"~(let a: Int32 = 65536; return s"\(a * a)";)~", R"~(0)~"},
    {"division truncates", R"~(let a: Int32 = -7; return s"\(a / 2)";)~", R"~(-3)~"},
    {"remainder takes the dividend's sign", R"~(let a: Int32 = -7; return s"\(a % 2) \(7 % -2)";)~", R"~(-1 1)~"},
    {"MIN / -1 wraps", R"~(let a: Int32 = -2147483648; let b: Int32 = -1; return s"\(a / b) \(a % b)";)~", R"~(-2147483648 0)~"},
    {"Int8 wraps", R"~(let a: Int8 = 127; a += 1; return s"\(a)";)~", R"~(-128)~"},
    {"Uint8 wraps", R"~(let a: Uint8 = 0; a -= 1; return s"\(a)";)~", R"~(255)~"},
    {"Int64 wraps", R"~(let a: Int64 = 9223372036854775807; return s"\(a + 1)";)~", R"~(-9223372036854775808)~"},
    {"Uint64 prints unsigned", R"~(let a: Uint64 = 0; a -= 1; return IntToString(a);)~", R"~(18446744073709551615)~"},
    {"bit operators", R"~(let a: Int32 = 12; return s"\(a & 10) \(a | 3) \(a ^ 5) \(~a)";)~", R"~(8 15 9 -13)~"},
    {"unary minus wraps", R"~(let a: Int32 = -2147483648; return s"\(-a)";)~", R"~(-2147483648)~"},
    {"literals take the other side's type", R"~(let a: Int64 = 3000000000; return s"\(a * 2)";)~", R"~(6000000000)~"},
    // Float
    {"Float rounds every operation", R"~(let a: Float = 16777216.0; return s"\(a + 1.0)";)~", R"~(16777216)~"},
    {"Double keeps more", R"~(let a: Double = 16777216.0; return s"\(a + 1.0)";)~", R"~(16777217)~"},
    {"Float division by zero", R"~(let z: Float = 0.0; return s"\(1.0 / z) \(-1.0 / z) \(z / z)";)~", R"~(inf -inf nan)~"},
    {"Float compares", R"~(let a: Float = 0.1; return s"\(a + 0.2 == 0.3) \(a < 0.2)";)~", R"~(true true)~"},
    // conversions
    {"Cast<Float> of a large integer", R"~(return FloatToString(Cast<Float>(16777217));)~", R"~(16777216)~"},
    {"Cast<Int32> truncates", R"~(return s"\(Cast<Int32>(-2.7)) \(Cast<Int32>(2.7))";)~", R"~(-2 2)~"},
    {"Cast<Int32> of NaN or out of range", R"~(let z: Float = 0.0; return s"\(Cast<Int32>(z / z)) \(Cast<Int32>(3000000000.0)) \(Cast<Int32>(-1.0 / z))";)~", R"~(-2147483648 -2147483648 -2147483648)~"},
    {"Cast between integers wraps", R"~(let a: Int32 = 300; return s"\(Cast<Int8>(a)) \(Cast<Uint8>(a)) \(Cast<Int64>(a))";)~", R"~(44 44 300)~"},
    {"EnumInt and IntEnum", R"~(let e = IntEnum<Shade>(2); return s"\(EnumInt(Shade.Light)) \(e) \(EnumInt(IntEnum<Shade>(7)))";)~", R"~(1 Deep 7)~"},
    // String
    {"lengths count bytes", R"~(return s"\(StrLen("Привет")) \(StrLen(""))";)~", R"~(12 0)~"},
    {"slices are clamped", R"~(return StrLeft("abc", 10) + "|" + StrRight("abc", 2) + "|" + StrMid("abcdef", 2, 2) + "|" + StrMid("abc", -1, 2) + "|" + StrLeft("abc", -3) + "|" + StrMid("abc", 5, 1);)~", R"~(abc|bc|cd|ab||)~"},
    {"slices cut bytes", R"~(return StrLeft("Привет", 2);)~", R"~(П)~"},
    {"== compares bytes", R"~(return s"\("abc" == "abc") \("abc" != "abd") \("a" == "A")";)~", R"~(true true false)~"},
    {"case changes A to Z only", R"~(return StrLower("ÄBC Ö") + "|" + StrUpper("abc ä");)~", R"~(Äbc Ö|ABC ä)~"},
    {"replace the first or every", R"~(return StrReplace("aXbXc", "X", "-") + "|" + StrReplaceAll("aXbXc", "X", "-") + "|" + StrReplaceAll("aaa", "a", "aa");)~", R"~(a-bXc|a-b-c|aaaaaa)~"},
    {"find and tests", R"~(return s"\(StrFindFirst("abcabc", "c")) \(StrFindFirst("abc", "x")) \(StrBeginsWith("abc", "ab")) \(StrEndsWith("abc", "bc")) \(StrContains("abc", "d"))";)~", R"~(2 -1 true true false)~"},
    {"split keeps empty fields", R"~(let parts = StrSplit("a||b|", "|"); return s"\(ArraySize(parts)) [\(parts[0])][\(parts[1])][\(parts[2])][\(parts[3])]";)~", R"~(4 [a][][b][])~"},
    // text to number
    {"StringToInt reads up to the first other byte", R"~(return s"\(StringToInt("12ab")) \(StringToInt(" -5")) \(StringToInt("+7")) \(StringToInt("x1")) \(StringToInt(""))";)~", R"~(12 -5 7 0 0)~"},
    {"StringToUint64 reads whole decimal texts only", R"~(return s"\(StringToUint64("18446744073709551615")) \(StringToUint64("42")) \(StringToUint64("18446744073709551616")) \(StringToUint64("12ab")) \(StringToUint64("-1")) \(StringToUint64(""))";)~", R"~(18446744073709551615 42 0 0 0 0)~"},
    {"StringToInt saturates", R"~(return s"\(StringToInt("99999999999")) \(StringToInt("-99999999999"))";)~", R"~(2147483647 -2147483648)~"},
    {"StringToFloat as strtof", R"~(return s"\(StringToFloat("1.5e3x")) \(StringToFloat(" .5")) \(StringToFloat("abc")) \(StringToFloat("-0x10"))";)~", R"~(1500 0.5 0 -16)~"},
    // number to text
    {"FloatToString is the shortest text", R"~(return FloatToString(1.0) + " " + FloatToString(0.1) + " " + FloatToString(-2.5) + " " + FloatToString(100000000.0);)~", R"~(1 0.1 -2.5 1e+08)~"},
    {"FloatToStringPrec rounds the binary value", R"~(return FloatToStringPrec(0.125, 2) + " " + FloatToStringPrec(0.375, 2) + " " + FloatToStringPrec(2.5, 0) + " " + FloatToStringPrec(1.0, -2);)~", R"~(0.12 0.38 2 1)~"},
    {"IntToString of any integer", R"~(let a: Int8 = -5; let b: Uint16 = 65535; return IntToString(a) + " " + IntToString(b) + " " + IntToString(7);)~", R"~(-5 65535 7)~"},
    // structs and arrays
    {"let copies a struct", R"~(let a = new Vector4(1.0, 2.0, 3.0, 4.0); let b = a; b.X = 9.0; return s"\(a.X) \(b.X)";)~", R"~(1 9)~"},
    {"arguments copy a struct", R"~(let a = new Vector4(1.0, 2.0, 3.0, 4.0); Poke(a); return s"\(a.X)";)~", R"~(1)~"},
    {"a write through a field changes that storage", R"~(let h = new Holder(); h.spot.Y = 5.0; let copy = h.spot; copy.Y = 6.0; return s"\(h.spot.Y)";)~", R"~(5)~"},
    {"let copies an array", R"~(let a = [1, 2]; let b = a; ArrayPush(b, 3); return s"\(ArraySize(a)) \(ArraySize(b))";)~", R"~(2 3)~"},
    {"the built-ins change the array given", R"~(let a: array<Int32>; ArrayPush(a, 4); ArrayPush(a, 5); ArrayInsert(a, 0, 3); ArrayErase(a, 1); return s"\(ArraySize(a)) \(a[0]) \(a[1]) \(ArrayPop(a)) \(ArraySize(a))";)~", R"~(2 3 5 5 1)~"},
    {"element writes change the element", R"~(let v: array<Vector4>; ArrayResize(v, 2); v[1].Z = 7.0; let w = v[1]; w.Z = 8.0; return s"\(v[1].Z) \(v[0].Z)";)~", R"~(7 0)~"},
    {"array contains and remove compare values", R"~(let a = ["x", "y", "x"]; let had = ArrayRemove(a, "x"); return s"\(had) \(ArraySize(a)) \(a[0]) \(ArrayContains(a, "y")) \(ArrayContains(a, "z"))";)~", R"~(true 2 y true false)~"},
    {"for walks a copy", R"~(let a = [1, 2, 3]; let sum = 0; for x in a { sum += x; ArrayPush(a, x); } return s"\(sum) \(ArraySize(a))";)~", R"~(6 6)~"},
    // references
    {"an object ends with its last ref", R"~(let o = new Thing(); let w: wref<Thing> = o; let before = IsDefined(w); o = null; return s"\(before) \(IsDefined(w))";)~", R"~(true false)~"},
    {"members through a weak reference", R"~(let o = new Thing(); o.count = 3; let w: wref<Thing> = o; w.count += 1; return s"\(o.count) \(w.Twice())";)~", R"~(4 8)~"},
    // as, ==, names
    {"as gives null for another class", R"~(let t: ref<Thing> = new Special(); let s = t as Special; let o = new Thing(); return s"\(IsDefined(s)) \(IsDefined(o as Special)) \(IsDefined(t as Thing))";)~", R"~(true false true)~"},
    {"objects compare by identity", R"~(let a = new Thing(); let b = new Thing(); let c = a; return s"\(a == c) \(a == b) \(a != null)";)~", R"~(true false true)~"},
    {"structs compare through Equals", R"~(let a = new Vector4(1.0, 2.0, 3.0, 4.0); let b = a; let c = b; c.W = 0.0; return s"\(Equals(a, b)) \(Equals(a, c))";)~", R"~(true false)~"},
    {"names hash with FNV-1a", R"~(return s"\(n"" == n"None") \(NameToString(n"Jump")) \(n"a" == StringToName("a")) \(n"a" == n"b")";)~", R"~(true Jump true false)~"},
    {"record ids: CRC-32 and the length", R"~(let t = t"Items.Preset_Lexington_Default"; return s"\(t)";)~", R"~(129218226825)~"},
    {"resource paths: lower case, one backslash", R"~(return s"\(Equals(r"base/Foo//bar.ent", r"\\base\\foo\\bar.ent")) \(Equals(r"a/b.ent", r"a/c.ent"))";)~", R"~(true false)~"},
    // defaults
    {"defaults", R"~(let i: Int32; let s: String; let o: ref<Thing>; let a: array<Int32>; let v: Vector4; let e: Shade; let n: CName; let b: Bool; return s"\(i)|\(s)|\(IsDefined(o))|\(ArraySize(a))|\(v.X)\(v.W)|\(e)|\(NameToString(n))|\(b)";)~", R"~(0||false|0|00|Dark|None|false)~"},
    // control flow
    {"switch falls through until break", R"~(let out = ""; let i = 0; while i < 4 { switch i { case 0: out += "a"; case 1: out += "b"; break; default: out += "d"; } i += 1; } return out;)~", R"~(abbdd)~"},
    {"switch on an enumeration", R"~(let e = Shade.Light; switch e { case Shade.Dark: return "dark"; case Shade.Light: return "light"; } return "none";)~", R"~(light)~"},
    {"break and continue", R"~(let out = 0; let i = 0; while true { i += 1; if i % 2 == 0 { continue; } if i > 7 { break; } out += i; } return s"\(out)";)~", R"~(16)~"},
    {"&& and || short-circuit", R"~(let o: ref<Thing>; return s"\(IsDefined(o) && o.count > 0) \(!IsDefined(o) || o.count > 0)";)~", R"~(false true)~"},
    {"conditional", R"~(let a = 3; return a > 2 ? "big" : "small";)~", R"~(big)~"},
};

// Declarations the rows share; `Vector4` comes from the fixture's declarations instead. Several
// rows depend on details here: `Dark` has to stay the member with value 0, because an unset
// `Shade` is expected to print as it, and no member may take 7, which a row uses as a value
// without a name. `Poke` writes to its parameter so that a row can see that the caller's struct
// keeps its X of 1. `Special` adds nothing to `Thing`; it exists for the casts with `as`.
const char* kSupport = R"~(
enum Shade { Dark = 0, Light = 1, Deep = 2 }

class Thing {
  let count: Int32;
  func Twice() -> Int32 { return this.count * 2; }
}
class Special extends Thing {}
class Holder {
  let spot: Vector4;
}
func Poke(v: Vector4) { v.X = 100.0; }
)~";

class SemanticsTest : public Testing::ScriptMachineTest {};

// The rows are compiled together as one script and then called one by one, so a single body that
// fails to load stops the test before any row is checked.
TEST_F(SemanticsTest, EveryRowGivesItsExactResult) {
    std::string source = kSupport;
    for (size_t i = 0; i < std::size(kRows); ++i) {
        // The name carries the row's index, which is how the second loop finds the function again.
        // Both loops must therefore walk the table in the same order.
        source += "func Row" + std::to_string(i) + "() -> String { " + kRows[i].body + " }\n";
    }
    LoadReport report = LoadText(source);
    // Has to hold before the calls below, since a function that was left out cannot be called. The
    // joined error lines say which row was refused and why.
    ASSERT_EQ(report.leftOut, 0u) << Errors();
    for (size_t i = 0; i < std::size(kRows); ++i) {
        // A mismatch does not stop the loop, so one run reports every differing row. If the call
        // itself does not fit, `Call` adds a failure with the function's name and returns an empty
        // String.
        EXPECT_EQ(Call<Engine::String>("Row" + std::to_string(i)), kRows[i].expected) << kRows[i].topic;
    }
    // A run-time error is logged and ends its entry with a default result, so this also catches
    // errors that the comparisons alone would not explain.
    EXPECT_EQ(Errors(), "");
}

// Both functions return their draws as one text with a space after each number, so `Draws(5, 5,
// 3)` gives "5 5 5 ". A whole series is thus made within one entry, and the fixture limits an
// entry to 10'000 steps, so a far larger count could end in an error instead.
const char* kRandom = R"~(
func Draws(low: Int32, high: Int32, count: Int32) -> String {
  let out = "";
  let i = 0;
  while i < count { out += s"\(RandRange(low, high)) "; i += 1; }
  return out;
}
func FloatDraws(low: Float, high: Float, count: Int32) -> String {
  let out = "";
  let i = 0;
  while i < count { out += s"\(RandRangeF(low, high)) "; i += 1; }
  return out;
}
)~";

// Splits such a text at white space: "-3 0 2 " becomes -3, 0 and 2, and the trailing space adds
// nothing. Double holds each Int32 exactly, so integer draws can be compared with ==.
std::vector<double> Numbers(const std::string& text) {
    std::istringstream in(text);
    std::vector<double> numbers;
    // The extraction is the loop's condition, so reading ends at the end of the text or at the
    // first piece that is not a number. Text after such a piece is dropped, which shows up as a
    // smaller count.
    for (double n = 0; in >> n;) numbers.push_back(n);
    return numbers;
}

// The checks build on each other through the machine's one generator: its state carries over from
// call to call until `Seed` sets it again, so moving or adding a draw changes what the later ones
// see.
TEST_F(SemanticsTest, RandomDrawsStayInTheHalfOpenRangeAndRepeatUnderOneSeed) {
    LoadReport report = LoadText(kRandom);
    ASSERT_EQ(report.leftOut, 0u) << Errors();
    // Comes after the load, because loading creates a new machine with a generator of its own.
    machine_->Seed(42);
    // The explicit `int32_t` values match the script's Int32 parameters. The text is kept whole,
    // since the repeat below is compared with it character by character.
    std::string first = Call<Engine::String>("Draws", int32_t{-3}, int32_t{4}, int32_t{200});
    std::vector<double> draws = Numbers(first);
    ASSERT_EQ(draws.size(), 200u);
    // Comparing sets checks both directions: a 4 or anything below -3 would be an extra element,
    // and a value never drawn would be missing. With 200 draws over seven values each is expected
    // about 28 times, and the fixed seed makes the outcome the same on each run.
    EXPECT_EQ(std::set<double>(draws.begin(), draws.end()), (std::set<double>{-3, -2, -1, 0, 1, 2, 3}))
        << "every value of [a, b), and b never";

    machine_->Seed(42);
    EXPECT_EQ(Call<Engine::String>("Draws", int32_t{-3}, int32_t{4}, int32_t{200}), first) << "one seed, one sequence";
    // There is deliberately no new seed before this call: it continues where the previous one
    // stopped, so an equal text would mean that drawing leaves the generator unchanged.
    EXPECT_NE(Call<Engine::String>("Draws", int32_t{-3}, int32_t{4}, int32_t{200}), first) << "the generator moves on";

    // Both bounds are exact in Float and in double, so the conversion to text and back does not
    // shift the limits being compared.
    for (double value : Numbers(Call<Engine::String>("FloatDraws", 1.5f, 2.0f, int32_t{200}))) {
        EXPECT_GE(value, 1.5);
        EXPECT_LT(value, 2.0);
    }
    // With low equal to high the half-open range holds no value at all; the low end is still
    // returned, three times here for a count of 3.
    EXPECT_EQ(Numbers(Call<Engine::String>("Draws", int32_t{5}, int32_t{5}, int32_t{3})), (std::vector<double>{5, 5, 5}))
        << "an empty range gives its low end";
}

}  // namespace
}  // namespace ScriptVM
