// Language forms the game's scripts use beyond the basics: class tests by name, the full range
// of Uint64 literals, and out parameters through script functions, wrappers and natives.
#include <cstdint>
#include <limits>
#include <string>

#include "platform/engine/entity.h"
#include "platform/engine/stack_frame.h"
#include "platform/engine/type_system.h"
#include "platform/scriptvm/script_test_fixture.h"

namespace ScriptVM {
namespace {

struct ErrorRow {
    const char* source;
    const char* error;  // the one error line of its load, without the position
};

// Adds checks on load errors to the script machine fixture, for the tests whose source must be
// refused.
class LanguageTest : public Testing::ScriptMachineTest {
protected:
    // The problems of a load, without their positions.
    std::vector<std::string> LoadErrors(const std::string& source) {
        std::vector<std::string> texts;
        for (const LoadProblem& problem : LoadText(source).problems) texts.push_back(problem.text);
        return texts;
    }
    // Loads each row as a source of its own, made of the prefix and the row. Comparing whole lists
    // demands exactly one problem, so a second error caused by the first also fails the row. The
    // row's source is printed to show which one it was.
    void ExpectOneErrorEach(const std::string& prefix, std::initializer_list<ErrorRow> rows) {
        for (const ErrorRow& row : rows) {
            EXPECT_EQ(LoadErrors(prefix + row.source), std::vector<std::string>{row.error}) << row.source;
        }
    }
};

// Describe prints the class name, eight IsA answers and, after the bar, four IsExactlyA answers.
// The expected strings in the test depend on that order.
const char* kClasses = R"~(module Lang
public native class GameObject extends Entity {}
class Base {}
class Mid extends Base {}
class Leaf extends Mid {}

func Describe(o: ref<IScriptable>) -> String {
  return NameToString(o.GetClassName())
    + s" \(o.IsA(n"IScriptable")) \(o.IsA(n"Entity")) \(o.IsA(n"entEntity")) \(o.IsA(n"GameObject"))"
    + s" \(o.IsA(n"Lang.Base")) \(o.IsA(n"Lang.Mid")) \(o.IsA(n"Lang.Leaf")) \(o.IsA(n"NoSuchClass"))"
    + s" | \(o.IsExactlyA(n"Entity")) \(o.IsExactlyA(n"GameObject")) \(o.IsExactlyA(n"Lang.Mid")) \(o.IsExactlyA(n"Lang.Leaf"))";
}
func DescribeLeaf() -> String { return Describe(new Leaf()); }
func DescribeMid() -> String { return Describe(new Mid()); }
func DescribeThroughWeak() -> String {
  let strong = new Leaf();
  let weak: wref<Base> = strong;
  return NameToString(weak.GetClassName()) + s" \(weak.IsA(n"Lang.Mid"))";
}
)~";

TEST_F(LanguageTest, EveryObjectNamesItsClassAndTestsItByNativeOrScriptName) {
    // ASSERT ends the test here if a part of the source was left out, since the calls below need
    // its functions.
    ASSERT_EQ(LoadText(kClasses).leftOut, 0u) << Errors();
    // A Leaf passes IsA for itself, Mid, Base and IScriptable, but IsExactlyA for Lang.Leaf alone.
    // NoSuchClass just answers false, and the empty Errors() at the end shows that asking for it
    // is no error.
    EXPECT_EQ(Call<Engine::String>("Lang.DescribeLeaf"), "Lang.Leaf true false false false true true true false | false false false true");
    EXPECT_EQ(Call<Engine::String>("Lang.DescribeMid"), "Lang.Mid true false false false true true false false | false false true false");
    // The reference is declared as wref<Base>, yet the answer is Lang.Leaf: the object decides,
    // not the type of the variable.
    EXPECT_EQ(Call<Engine::String>("Lang.DescribeThroughWeak"), "Lang.Leaf true");

    // Made by the engine instead of by a script. GetClassName gives the native name gameObject,
    // while IsA and IsExactlyA accept the declared name GameObject.
    Engine::Handle<Engine::IScriptable> object(Engine::NewTypeObject<Engine::GameObject>());
    EXPECT_EQ(Call<Engine::String>("Lang.Describe", object), "gameObject true true true true false false false false | false true false false")
        << "a native class answers to its script name and its native name";
    EXPECT_EQ(Errors(), "");
}

// SmallestInt64 holds a number that fits Int64 only together with its minus sign, as
// 9223372036854775808 alone is one above the largest value. Wraps adds 1 to the largest Uint64 and
// must arrive at 0.
const char* kNumbers = R"~(
func Largest() -> Uint64 { return 18446744073709551615; }
func LargestText() -> String { let x: Uint64 = 18446744073709551615; return IntToString(x); }
func Wraps() -> Uint64 { let x: Uint64 = 18446744073709551615; x += 1; return x; }
func SmallestInt64() -> Int64 { return -9223372036854775808; }
)~";

TEST_F(LanguageTest, DecimalUint64LiteralsReachTheTypesLargestValue) {
    ASSERT_EQ(LoadText(kNumbers).leftOut, 0u) << Errors();
    EXPECT_EQ(Call<uint64_t>("Largest"), std::numeric_limits<uint64_t>::max());
    EXPECT_EQ(Call<Engine::String>("LargestText"), "18446744073709551615");
    EXPECT_EQ(Call<uint64_t>("Wraps"), 0u);
    EXPECT_EQ(Call<int64_t>("SmallestInt64"), std::numeric_limits<int64_t>::min());
}

TEST_F(LanguageTest, ALiteralOutOfItsTypesRangeIsOneError) {
    // The first three numbers lie one past a limit: 2 to the power of 64, 63 and 32. The first
    // fits no integer type and is refused as a number, the others against the declared type.
    // Without a declared type the literal is measured against Int64, so the largest Uint64 value
    // fails there.
    ExpectOneErrorEach("func F() ", {
        {"{ let x: Uint64 = 18446744073709551616; }", "malformed or too large number"},
        {"{ let x: Int64 = 9223372036854775808; }", "the number does not fit into Int64"},
        {"{ let x: Uint32 = 4294967296; }", "the number does not fit into Uint32"},
        {"{ let x = 18446744073709551615; }", "the number does not fit into Int64"},
        {"{ let x: Uint64 = -1; }", "the number does not fit into Uint64"},
    });
}

// Divide(a, b, out quotient, out rest) -> Bool, as a plug-in or the engine registers a native
// with out parameters: the frame hands it the caller's storage.
void DivideHandler(Engine::IScriptable*, Engine::StackFrame* frame, void* result, Engine::IType*) {
    int32_t a = 0, b = 0;
    // The frame hands out arguments one after the other, so the reads must follow the order of the
    // parameters: a, b, quotient, rest.
    frame->ReadArgument(&a);
    frame->ReadArgument(&b);
    // Gives the address of the caller's own variable instead of a copy, so writing through it is
    // what returns the value.
    auto* quotient = static_cast<int32_t*>(frame->ReadOutArgument());
    auto* rest = static_cast<int32_t*>(frame->ReadOutArgument());
    frame->SkipEndOfArguments();
    // When b is 0 neither out parameter is written and the result is false. The test relies on
    // this by finding its initial -1 values again.
    bool ok = b != 0;
    if (ok) {
        *quotient = a / b;
        *rest = a % b;
    }
    // The result pointer may be null, so it is tested before the write.
    if (result) *static_cast<bool*>(result) = ok;
}

// Several tests call this, and the type system is shared between them, so a function that is
// already there is left alone.
void RegisterDivide() {
    Engine::TypeSystem& types = Engine::TypeSystem::Get();
    if (types.GetFunction(Engine::CName("TestDivide"))) return;
    Engine::Function* divide = types.CreateFunction(Engine::FunctionKind::Global, nullptr, "TestDivide", "TestDivide", &DivideHandler,
                                                    Engine::kFunctionNative | Engine::kFunctionStatic);
    // Order, types and the out flag, the last argument `true`, must agree with the native
    // declaration in the script source. A difference is a load error, as
    // AnOutArgumentNamesStorageOfItsExactType shows.
    divide->AddParam("Int32", "a");
    divide->AddParam("Int32", "b");
    divide->AddParam("Int32", "quotient", true);
    divide->AddParam("Int32", "rest", true);
    divide->SetReturnType("Bool");
    types.RegisterFunction(divide);
}

// Passes out parameters in several ways: straight to a script function, on from one function to
// the next, through a wrapped method and to a native.
const char* kOut = R"~(
native func TestDivide(a: Int32, b: Int32, out quotient: Int32, out rest: Int32) -> Bool;

class Box {
  let a: Int32;
  let b: Int32;
  let text: String;
  func Fill(out v: Int32) { v = 40; }
}

@wrapMethod(Box)
func Fill(out v: Int32) {
  wrappedMethod(v);
  v += 2;
}

func SplitOnce(text: String, out head: String, out tail: String) -> Bool {
  let at = StrFindFirst(text, "|");
  if at < 0 {
    head = text;
    tail = "";
    return false;
  }
  head = StrLeft(text, at);
  tail = StrMid(text, at + 1, StrLen(text));
  return true;
}

func Swap(out a: Int32, out b: Int32) {
  let t = a;
  a = b;
  b = t;
}

// An out parameter passed on to another call.
func SwapTwice(out a: Int32, out b: Int32) {
  Swap(a, b);
  Swap(b, a);
  Swap(a, b);
}

func Locals() -> String {
  let head: String;
  let tail = "old";
  let ok = SplitOnce("ab|cd", head, tail);
  let x = 1;
  let y = 2;
  SwapTwice(x, y);
  return s"\(ok) \(head) \(tail) \(x) \(y)";
}

func Storage() -> String {
  let box = new Box();
  box.a = 1;
  box.b = 2;
  Swap(box.a, box.b);
  let items = [5, 6, 7];
  Swap(items[0], items[2]);
  let filled = 0;
  box.Fill(filled);
  SplitOnce("none", box.text, box.text);
  return s"\(box.a) \(box.b) \(items[0]) \(items[2]) \(filled) \(box.text)";
}

func Native() -> String {
  let q = -1;
  let r = -1;
  let ok = TestDivide(17, 5, q, r);
  let q0 = -1;
  let r0 = -1;
  let failed = TestDivide(1, 0, q0, r0);
  return s"\(ok) \(q) \(r) \(failed) \(q0) \(r0)";
}
)~";

TEST_F(LanguageTest, OutParametersWriteTheCallersStorage) {
    RegisterDivide();
    ASSERT_EQ(LoadText(kOut).leftOut, 0u) << Errors();
    // The bar in "ab|cd" is at index 2, so head is "ab" and tail starts at 3. SwapTwice swaps
    // three times, which comes to one swap: 1 2, then 2 1, 1 2 and 2 1.
    EXPECT_EQ(Call<Engine::String>("Locals"), "true ab cd 2 1");
    // The wrapped Fill stores 40 and the wrapper adds 2, giving 42. box.text is passed for both
    // head and tail, so "none" is overwritten by the empty tail; that is why the expected text
    // ends in a space.
    EXPECT_EQ(Call<Engine::String>("Storage"), "2 1 7 5 42 ") << "fields, elements and a wrapped method";
    // 17 divided by 5 is 3 with a rest of 2. The division by 0 gives false and leaves both
    // variables at -1.
    EXPECT_EQ(Call<Engine::String>("Native"), "true 3 2 false -1 -1");

    // The plug-in's way in: the arguments are the caller's storage.
    Engine::String text = "left|right", head = "x", tail = "y";
    bool split = false;
    // The arguments stand in the order of SplitOnce's parameters. `head` and `tail` start with
    // other texts, so the checks below fail if the call does not write to them.
    Engine::ScriptArgument arguments[] = {Engine::Arg(text), Engine::Arg(head), Engine::Arg(tail)};
    Engine::ScriptArgument out = Engine::Arg(split);
    ASSERT_TRUE(Engine::CallGlobal(&Engine::ExecuteFunction, Engine::CName("SplitOnce"), &out, arguments));
    EXPECT_TRUE(split);
    EXPECT_EQ(head, "left");
    EXPECT_EQ(tail, "right");
    EXPECT_EQ(Errors(), "");
}

TEST_F(LanguageTest, AnOutArgumentNamesStorageOfItsExactType) {
    RegisterDivide();
    // The three rows expect the same message: 3 is no storage at all, and Float and Int64
    // variables are refused instead of converted, because the callee writes an Int32 straight into
    // the caller's storage.
    const char* wanted = "the out argument v is a variable, a field or an element of type Int32";
    ExpectOneErrorEach("func Take(out v: Int32) { v = 1; }\nfunc F() ", {
        {"{ Take(3); }", wanted},
        {"{ let f: Float; Take(f); }", wanted},
        {"{ let i: Int64; Take(i); }", wanted},
    });
    // `quotient` lacks its out here while the registered function has it. The message spells out
    // both signatures, so it changes whenever RegisterDivide does.
    EXPECT_EQ(LoadErrors("native func TestDivide(a: Int32, b: Int32, quotient: Int32, out rest: Int32) -> Bool;"),
              std::vector<std::string>{"native TestDivide(Int32, Int32, Int32, out Int32) -> Bool is registered as static "
                                       "TestDivide(Int32, Int32, out Int32, out Int32) -> Bool"})
        << "a native's out parameters are part of its signature";
}

// In Group the case for inv has no break and runs on into shop. ItemID is declared without fields,
// so the scripts themselves cannot see what tells two items apart.
const char* kForms = R"~(
public native struct ItemID {}

func Kind(command: String) -> String {
  switch command {
    case "tp":
    case "teleport": return "move";
    case "": return "empty";
    case "Tp": return "case matters";
    default: return "other";
  }
}
func Group(name: CName) -> Int32 {
  let group = 0;
  switch name {
    case n"chars": group = 1; break;
    case n"inv": group = 2;
    case n"shop": group += 3; break;
  }
  return group;
}
func Long() -> String {
  let names = ["a00", "a01", "a02", "a03", "a04", "a05", "a06", "a07", "a08", "a09", "a10", "a11", "a12", "a13",
               "a14", "a15", "a16", "a17", "a18", "a19", "a20", "a21", "a22", "a23", "a24", "a25", "a26", "a27",
               "a28", "a29", "a30", "a31", "a32", "a33", "a34", "a35", "a36", "a37", "a38", "a39"];
  return s"\(ArraySize(names)) \(names[0]) \(names[39])";
}
func SameItem(a: ItemID, b: ItemID) -> Bool {
  let list: array<ItemID>;
  ArrayPush(list, a);
  return Equals(a, b) && ArrayContains(list, b);
}
)~";

TEST_F(LanguageTest, SwitchesOnStringsAndNamesLongArrayLiteralsAndOpaqueStructs) {
    ASSERT_EQ(LoadText(kForms).leftOut, 0u) << Errors();
    // "tp" has no statements of its own and shares those of "teleport". The empty text has a case
    // like any other, and "Tp" must not match "tp".
    for (auto [command, kind] : {std::pair{"tp", "move"}, {"teleport", "move"}, {"", "empty"}, {"Tp", "case matters"}, {"x", "other"}}) {
        EXPECT_EQ(Call<Engine::String>("Kind", Engine::String(command)), kind) << command;
    }
    // inv sets 2 and then adds 3 in the next case, giving 5, while shop alone gives 3. A name
    // without a case leaves the 0.
    for (auto [name, group] : {std::pair{"chars", 1}, {"inv", 5}, {"shop", 3}, {"none", 0}}) {
        EXPECT_EQ(Call<int32_t>("Group", Engine::CName(name)), group) << name << ": falls through until a break";
    }
    // Checks the count and both ends of a literal with forty elements.
    EXPECT_EQ(Call<Engine::String>("Long"), "40 a00 a39");

    Engine::ItemID a{Engine::TweakDBID{7}, 100, 1, 0, 0};
    Engine::ItemID b = a;
    // SameItem asks both Equals and ArrayContains, so the two must agree that a copy is the same
    // item.
    EXPECT_TRUE(Call<bool>("SameItem", a, b));
    b.rngSeed = 101;  // a field the scripts do not declare still tells items apart
    EXPECT_FALSE(Call<bool>("SameItem", a, b));
    EXPECT_EQ(Errors(), "");
}

// Covers the cases where appending in place could differ from building a new text: the text added
// to itself, a field of an object, and the result of a call.
const char* kAppends = R"~(
class Page {
  let text: String;
  func Add(part: String) -> String { this.text += part; return this.text; }
}
func Parts() -> array<String> { return ["b", "c"]; }
func Texts() -> String {
  let s = "a";
  s += "b";
  s = s + "c" + "d";
  for part in Parts() { s += part; }
  let page = new Page();
  page.Add("p");
  s += page.Add("q");
  let twice = "x";
  twice += twice;
  twice = twice + twice;
  let n = 7;
  let numbered = "n";
  numbered += s"\(n)";
  return s + "|" + twice + "|" + numbered;
}
)~";

TEST_F(LanguageTest, AppendingToATextGivesWhatTheSumGives) {
    ASSERT_EQ(LoadText(kAppends).leftOut, 0u) << Errors();
    // s grows from "ab" to "abcd", then to "abcdbc" in the loop. The page already holds "p", so
    // Add("q") returns "pq" and completes it. twice doubles from x to xx to xxxx.
    EXPECT_EQ(Call<Engine::String>("Texts"), "abcdbcpq|xxxx|n7");
    EXPECT_EQ(Errors(), "");
}

// Each method adds its mark to the text before returning its value, so the text records the order
// in which the operands ran.
const char* kOrder = R"~(
class Trace {
  let text: String;
  func Int(mark: String, value: Int32) -> Int32 { this.text += mark; return value; }
  func Float(mark: String, value: Float) -> Float { this.text += mark; return value; }
  func Bool(mark: String, value: Bool) -> Bool { this.text += mark; return value; }
}
func Order() -> String {
  let t = new Trace();
  let sum = t.Int("a", 1) + t.Int("b", 2) * t.Int("c", 3);
  let less = t.Int("d", 1) < t.Int("e", 2);
  let ratio = t.Float("f", 1.0) / t.Float("g", 2.0);
  let both = t.Bool("h", true) == t.Bool("i", true);
  return s"\(t.text) \(sum) \(less) \(ratio) \(both)";
}
)~";

TEST_F(LanguageTest, OperandsRunFromLeftToRight) {
    ASSERT_EQ(LoadText(kOrder).leftOut, 0u) << Errors();
    // Multiplication binds tighter, yet "a" still comes before "b" and "c": precedence shapes the
    // result, 1 + 2 * 3 = 7, but not the order of the calls.
    EXPECT_EQ(Call<Engine::String>("Order"), "abcdefghi 7 true 0.5 true");
    EXPECT_EQ(Errors(), "");
}

TEST_F(LanguageTest, ASwitchOnTextTakesConstantTextsOnce) {
    // The rows cover a repeated constant, a name literal where the switch is on a String, and a
    // Float, which cannot be switched on at all.
    ExpectOneErrorEach("func F(s: String, v: Float) ", {
        {R"~({ switch s { case "a": break; case "a": break; } })~", "a second case for one value"},
        {R"~({ switch s { case n"a": break; } })~", "a case takes a constant String"},
        {R"~({ switch v { case 1: break; } })~", "switch takes an integer, an enumeration, a string or a name"},
    });
}

}  // namespace
}  // namespace ScriptVM
