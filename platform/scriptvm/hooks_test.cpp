// What the scripts do to classes they do not own: wrap and replace methods (natives ones too),
// add methods and fields.
#include "platform/engine/memory.h"
#include "platform/engine/stack_frame.h"
#include "platform/engine/type_system.h"
#include "platform/scriptvm/script_test_fixture.h"

namespace ScriptVM {
namespace {

using Engine::CName;
using Engine::Handle;
using Engine::IScriptable;

// Registers a native class with two native methods, loads scripts that declare, wrap, replace and
// extend it, and then calls the methods through the engine to see which bodies ran and in what
// order. The native handlers count their runs in two variables shared by the tests, which SetUp
// zeroes. The registered class stays in the type system from one test to the next, while the
// script hooks last only as long as the machine that loaded them.
class HookTarget final : public IScriptable {
public:
    static constexpr const char* kName = "HooksTestTarget";
    // Looked up by name at each call, so it finds the class only once RegisterHookTarget has run.
    Engine::Class* GetNativeType() override { return Engine::TypeSystem::Get().GetClass(kName); }
};

int valueRuns = 0;
int otherRuns = 0;

// Value(x: Int32) -> Int32: twice x.
void ValueHandler(IScriptable*, Engine::StackFrame* frame, void* result, Engine::IType*) {
    int32_t x = 0;
    frame->ReadArgument(&x);
    // The argument must be read before the end of the arguments is skipped, since both move along
    // the same frame.
    frame->SkipEndOfArguments();
    ++valueRuns;
    // The result pointer may be null, and then the value is dropped though the run still counts.
    if (result) *static_cast<int32_t*>(result) = x * 2;
}

// Returns x unchanged, so 7 from the native and -7 from the script's replacement cannot be
// confused.
void OtherHandler(IScriptable*, Engine::StackFrame* frame, void* result, Engine::IType*) {
    int32_t x = 0;
    frame->ReadArgument(&x);
    frame->SkipEndOfArguments();
    ++otherRuns;
    if (result) *static_cast<int32_t*>(result) = x;
}

void RegisterHookTarget() {
    Engine::TypeSystem& types = Engine::TypeSystem::Get();
    // SetUp runs this for each test, but the class is registered only the first time.
    if (types.GetClass(HookTarget::kName)) return;
    auto* type = Engine::NewTypeObject<Engine::NativeClass<HookTarget>>(HookTarget::kName);
    type->parent = types.GetClass("IScriptable");
    type->flags = Engine::kClassNative;
    types.RegisterType(type, types.NextAsyncTypeId());
    // The first element spells out std::pair so that the list's type can be deduced; the second
    // converts to it.
    for (auto [name, handler] : {std::pair{"Value", &ValueHandler}, {"Other", &OtherHandler}}) {
        Engine::Function* function = types.CreateFunction(Engine::FunctionKind::Member, type, name, name, handler, Engine::kFunctionNative);
        function->AddParam("Int32", "arg");
        function->SetReturnType("Int32");
        type->AddFunction(function);
    }
}

const char* kDeclaration = R"~(
public native class HooksTestTarget extends IScriptable {
  public native func Value(x: Int32) -> Int32;
  public native func Other(x: Int32) -> Int32;
}
public static native func Note(text: String);
)~";

// Adding 1 here and multiplying by 10 in the other wrapper give different results when swapped:
// for 5 the native returns 10, and (10 + 1) * 10 is 110, while 10 * 10 + 1 would be 101.
const char* kFirstWrapper = R"~(
@wrapMethod(HooksTestTarget)
public func Value(x: Int32) -> Int32 {
  Note("first");
  return wrappedMethod(x) + 1;
}
)~";

// The replacement of Other does not call wrappedMethod, so nothing in it leads back to the native
// handler.
const char* kSecondWrapper = R"~(
@wrapMethod(HooksTestTarget)
public func Value(x: Int32) -> Int32 {
  Note("second");
  return wrappedMethod(x) * 10;
}

@replaceMethod(HooksTestTarget)
public func Other(x: Int32) -> Int32 {
  return -x;
}

@addField(HooksTestTarget)
let marks: Int32;

@addMethod(HooksTestTarget)
public func Mark() -> Int32 {
  this.marks += 1;
  return this.marks;
}
)~";

class HooksTest : public Testing::ScriptMachineTest {
protected:
    void SetUp() override {
        RegisterHookTarget();
        valueRuns = otherRuns = 0;
        // The files are passed in the order a, c, b, but the wrapper test expects b to load before
        // c, so the order must not come from this list.
        LoadReport report = Load({{"r6/scripts/a_declare.reds", kDeclaration, false},
                                  {"r6/scripts/c_second.reds", kSecondWrapper, false},
                                  {"r6/scripts/b_first.reds", kFirstWrapper, false}});
        ASSERT_EQ(report.leftOut, 0u) << Errors();
    }

    int32_t CallOn(IScriptable* object, const char* name, int32_t x) {
        // No test expects -1, so a call that leaves the result unwritten shows up as a mismatch.
        int32_t result = -1;
        Engine::ScriptArgument argument = Engine::Arg(x);
        Engine::ScriptArgument out = Engine::Arg(result);
        EXPECT_TRUE(Engine::CallMethod(&Engine::ExecuteFunction, object, CName(name), &out, {&argument, 1})) << name;
        return result;
    }
};

TEST_F(HooksTest, TwoWrappersOnANativeRunLastLoadedOutermostAndReachIt) {
    Handle<HookTarget> target = Engine::MakeHandle<HookTarget>();
    EXPECT_EQ(CallOn(target.Get(), "Value", 5), (5 * 2 + 1) * 10);
    EXPECT_EQ(valueRuns, 1);
    std::vector<RecordedCall> notes = machine_->Recording().CallsOf("Note");
    ASSERT_EQ(notes.size(), 2u);
    // Each wrapper notes its name before calling inward, so the outermost one is recorded first.
    EXPECT_EQ(notes[0].arguments, nlohmann::json::array({"second"})) << "c_second.reds loads after b_first.reds";
    EXPECT_EQ(notes[1].arguments, nlohmann::json::array({"first"}));
}

TEST_F(HooksTest, AReplacedNativesHandlerNeverRuns) {
    Handle<HookTarget> target = Engine::MakeHandle<HookTarget>();
    EXPECT_EQ(CallOn(target.Get(), "Other", 7), -7);
    EXPECT_EQ(otherRuns, 0);
}

TEST_F(HooksTest, AnAddedFieldKeepsItsValuePerObject) {
    Handle<HookTarget> first = Engine::MakeHandle<HookTarget>();
    Handle<HookTarget> second = Engine::MakeHandle<HookTarget>();
    auto mark = [](IScriptable* object) {
        int32_t result = 0;
        Engine::ScriptArgument out = Engine::Arg(result);
        EXPECT_TRUE(Engine::CallMethod(&Engine::ExecuteFunction, object, CName("Mark"), &out, {}));
        return result;
    };
    EXPECT_EQ(mark(first.Get()), 1);
    EXPECT_EQ(mark(first.Get()), 2);
    // The second object starts from its own zero although the first has already counted to 2, and
    // the first then goes on to 3.
    EXPECT_EQ(mark(second.Get()), 1);
    EXPECT_EQ(mark(first.Get()), 3);
}

TEST_F(HooksTest, TheMachinesEndTakesItsFunctionsOffTheNativeClass) {
    Handle<HookTarget> target = Engine::MakeHandle<HookTarget>();
    // The object outlives the machine, so the calls below go through a class whose script hooks
    // are gone.
    machine_.reset();
    EXPECT_EQ(CallOn(target.Get(), "Value", 5), 10) << "the native again, unwrapped";
    EXPECT_EQ(CallOn(target.Get(), "Other", 7), 7);
    EXPECT_EQ(Engine::FindMethod(target->GetType(), CName("Mark")), nullptr);
}

}  // namespace
}  // namespace ScriptVM
