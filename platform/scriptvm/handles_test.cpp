// When objects end: each way a script can drop an object's last strong reference, read through a
// weak reference at the very next statement, as the game's machine has it.
#include <string>
#include <vector>

#include "platform/scriptvm/script_test_fixture.h"

namespace ScriptVM {
namespace {

// Turns a table of script snippets into one script program and checks, snippet by snippet, whether
// a weak reference still finds its object after the last strong one was dropped. Each row gives
// the body of a generated function RowN, and a generated RunN calls it with a null weak reference,
// so the test can start a row without arguments. The bodies lean on the script classes and helpers
// in kSupport, loaded in the same source. A row returns text, which is compared with the text the
// row expects.
struct Case {
    const char* way;
    const char* body;  // statements of a function returning String; "w" is a wref<Thing>
    const char* expected;
};

// Rows that print two flags read the weak reference before and after the drop, so "true false"
// also proves that it did find the object first. The last row is the opposite case: `o` still
// holds the object, and an unrelated temporary ending must leave it alive.
const Case kCases[] = {
    {"a local reassigned",
     R"~(let o = new Thing(); w = o; let before = IsDefined(w); o = new Thing(); return s"\(before) \(IsDefined(w))";)~",
     "true false"},
    {"a local set to null", R"~(let o = new Thing(); w = o; o = null; return s"\(IsDefined(w))";)~", "false"},
    {"a field cleared",
     R"~(let h = new Holder(); h.item = new Thing(); w = h.item; let before = IsDefined(w); h.item = null; return s"\(before) \(IsDefined(w))";)~",
     "true false"},
    {"the holder of the field ends", R"~(let h = new Holder(); h.item = new Thing(); w = h.item; h = null; return s"\(IsDefined(w))";)~",
     "false"},
    {"an array cleared",
     R"~(let a: array<ref<Thing>>; ArrayPush(a, new Thing()); w = a[0]; let before = IsDefined(w); ArrayClear(a); return s"\(before) \(IsDefined(w))";)~",
     "true false"},
    {"an element erased",
     R"~(let a: array<ref<Thing>>; ArrayPush(a, new Thing()); ArrayPush(a, new Thing()); w = a[0]; ArrayErase(a, 0); return s"\(IsDefined(w)) \(ArraySize(a))";)~",
     "false 1"},
    {"an element removed",
     R"~(let t = new Thing(); let a: array<ref<Thing>>; ArrayPush(a, t); w = t; t = null; ArrayRemove(a, a[0]); return s"\(IsDefined(w))";)~",
     "false"},
    {"an element overwritten",
     R"~(let a: array<ref<Thing>>; ArrayPush(a, new Thing()); w = a[0]; a[0] = new Thing(); return s"\(IsDefined(w))";)~", "false"},
    {"a weak local holding a new object", R"~(w = new Thing(); return s"\(IsDefined(w))";)~", "false"},
    {"a weak field holding a new object", R"~(let h = new Holder(); h.weak = new Thing(); return s"\(IsDefined(h.weak))";)~", "false"},
    {"a weak element holding a new object",
     R"~(let a: array<wref<Thing>>; ArrayPush(a, new Thing()); return s"\(ArraySize(a)) \(IsDefined(a[0]))";)~", "1 false"},
    {"a temporary that a call returned", R"~(w = Make(); return s"\(IsDefined(w))";)~", "false"},
    {"a temporary receiver", R"~(let n = Make().Count(); w = Make(); return s"\(n) \(IsDefined(w))";)~", "7 false"},
    {"a temporary in a condition, before the branch runs",
     R"~(let h = new Holder(); let seen = true; if IsDefined(h.Grab(new Thing())) { seen = IsDefined(h.weak); } return s"\(seen)";)~",
     "false"},
    {"an object a statement made and dropped", R"~(Keep(new Thing()); return s"\(IsDefined(w))";)~", "false"},
    {"a temporary array's elements", R"~(w = Pair()[1]; return s"\(IsDefined(w))";)~", "false"},
    {"a strong reference still held", R"~(let o = new Thing(); w = o; let t = Make(); return s"\(IsDefined(w))";)~", "true"},
};

// Grab leaves only a weak reference in the holder and returns the strong one, so in the condition
// row nothing but the condition's own temporaries keeps the object alive when the branch starts.
// Count returns a fixed 7, which shows that a temporary receiver lived through its call.
const char* kSupport = R"~(
class Thing {
  let count: Int32;
  func Count() -> Int32 { return 7; }
}
class Holder {
  let item: ref<Thing>;
  let weak: wref<Thing>;
  func Grab(t: ref<Thing>) -> ref<Thing> { this.weak = t; return t; }
}
func Make() -> ref<Thing> { return new Thing(); }
func Pair() -> array<ref<Thing>> { return [new Thing(), new Thing()]; }
func Keep(t: ref<Thing>) -> ref<Thing> { return t; }
)~";

class HandlesTest : public Testing::ScriptMachineTest {};

TEST_F(HandlesTest, AnObjectEndsWithItsLastStrongReferenceAtTheNextStatement) {
    std::string source = kSupport;
    for (size_t i = 0; i < std::size(kCases); ++i) {
        // `w` is a parameter so that the row's own temporaries are the only strong holders.
        source += "func Row" + std::to_string(i) + "(w: wref<Thing>) -> String { " + kCases[i].body + " }\n";
        // RunN owns the null `none` that becomes the row's `w`.
        source += "func Run" + std::to_string(i) + "() -> String { let none: wref<Thing>; return Row" + std::to_string(i) + "(none); }\n";
    }
    LoadReport report = LoadText(source);
    // All rows share one source, so a row that does not compile stops the test here with the
    // compiler's errors, before a missing function could be called.
    ASSERT_EQ(report.leftOut, 0u) << Errors();
    for (size_t i = 0; i < std::size(kCases); ++i) {
        EXPECT_EQ(Call<Engine::String>("Run" + std::to_string(i)), kCases[i].expected) << kCases[i].way;
    }
    // A row may return the right text and still have reported an error, so the error list must be
    // empty as well.
    EXPECT_EQ(Errors(), "");
}

}  // namespace
}  // namespace ScriptVM
