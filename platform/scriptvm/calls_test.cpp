// Calls across the machine's edge: C++ calls script methods by name the way the plug-in does
// (every argument and result type the plug-in uses, and the calls that must fail silently), and
// scripts call natives registered the way the plug-in registers them.
#include <cmath>

#include "platform/engine/entity.h"
#include "platform/engine/memory.h"
#include "platform/engine/stack_frame.h"
#include "platform/engine/type_system.h"
#include "platform/scriptvm/script_test_fixture.h"

namespace ScriptVM {
namespace {

using Engine::CName;
using Engine::Handle;
using Engine::IScriptable;

// A native class as the plug-in registers its own: a C++ object, native methods whose handlers
// read their arguments from the call frame.
class CallsSystem final : public IScriptable {
public:
    // One name serves registration, lookup and the script alias, so the three cannot drift apart.
    static constexpr const char* kName = "CallsTestSystem";
    // Looks the class up by name on each call, so RegisterCallsSystem must have run before an
    // object is asked for its type.
    Engine::Class* GetNativeType() override { return Engine::TypeSystem::Get().GetClass(kName); }
    bool connected = true;
};

// What MixHandler saw during its latest call, kept for the test to check after the call has
// returned.
struct FrameSeen {
    std::vector<uint8_t> codes;  // the frame's next code before each read, then at the end
    int32_t a = 0;
    Engine::String b;
    Engine::Vector4 c{};
};
// Global because the handler is a plain function with no way to reach the running test.
FrameSeen seen;

// Mix(a: Int32, b: String, c: Vector4) -> Int32: a + the length of b + c.X.
void MixHandler(IScriptable*, Engine::StackFrame* frame, void* result, Engine::IType*) {
    // Clears the record of an earlier call; otherwise `codes` would grow past the four entries the
    // test expects.
    seen = {};
    seen.codes.push_back(frame->NextCode());
    frame->ReadArgument(&seen.a);
    seen.codes.push_back(frame->NextCode());
    frame->ReadArgument(&seen.b);
    seen.codes.push_back(frame->NextCode());
    frame->ReadArgument(&seen.c);
    seen.codes.push_back(frame->NextCode());
    // Comes after the last NextCode sample, which has to see the end marker before it is skipped.
    frame->SkipEndOfArguments();
    // `result` may be null when the caller wants no value. For Mix(40, "abc", X = 5.0) this writes
    // 40 + 3 + 5 = 48.
    if (result) *static_cast<int32_t*>(result) = seen.a + static_cast<int32_t>(seen.b.size()) + static_cast<int32_t>(seen.c.X);
}

// Runs before each test; a class that is already known is returned as it is, so it is not
// registered twice.
Engine::Class* RegisterCallsSystem() {
    Engine::TypeSystem& types = Engine::TypeSystem::Get();
    if (Engine::Class* known = types.GetClass(CallsSystem::kName)) return known;
    auto* type = Engine::NewTypeObject<Engine::NativeClass<CallsSystem>>(CallsSystem::kName);
    type->parent = types.GetClass("IScriptable");
    type->flags = Engine::kClassNative;
    types.RegisterType(type, types.NextAsyncTypeId());
    // Ties the script's qualified name, module Calls and class CallsSystem, to the native class
    // registered under kName.
    types.SetScriptToNative("Calls.CallsSystem", CallsSystem::kName);
    Engine::Function* mix = types.CreateFunction(Engine::FunctionKind::Member, type, "Mix", "Mix", &MixHandler, Engine::kFunctionNative);
    // The types and their order must match the script's declaration of Mix. The names need not:
    // all three are "arg" here, while the script says a, b and c.
    mix->AddParam("Int32", "arg");
    mix->AddParam("String", "arg");
    mix->AddParam("Vector4", "arg");
    mix->SetReturnType("Int32");
    type->AddFunction(mix);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    // The class has virtual functions and so is not standard-layout, which is why offsetof draws
    // the warning silenced around this line.
    type->AddProperty("Bool", "connected", offsetof(CallsSystem, connected));
#pragma GCC diagnostic pop
    return type;
}

// The native members bind to what RegisterCallsSystem set up, and the other methods are script
// bodies for C++ to call. The ~ in the raw string's delimiter is needed because the script itself
// contains a parenthesis followed by a quote, which would end a plain raw string.
const char* kCallsScript = R"~(
module Calls

public native class CallsSystem extends IScriptable {
  native let connected: Bool;
  public native func Mix(a: Int32, b: String, c: Vector4) -> Int32;

  // Every argument type the plug-in passes, into one text.
  public func Take(s: String, id: EntityID, t: TweakDBID, n: CName, v: Vector4, q: Quaternion, f: Float, i: Int32, b: Bool, e: ref<Entity>) -> String {
    let who = IsDefined(e) ? "entity" : "none";
    return s"\(s)|\(id.hash)|\(t)|\(n == n"Walk")|\(v.X),\(v.W)|\(q.r)|\(f)|\(i)|\(b)|\(who)";
  }
  public func GiveBool() -> Bool { return this.connected; }
  public func GiveInt(a: Int32, b: Int32) -> Int32 { return a * 10 + b; }
  public func GiveFloat() -> Float { return 2.5; }
  public func GiveString() -> String { return "given"; }
  public func GiveEntityID() -> EntityID { return new EntityID(77); }
  public func GiveVector() -> Vector4 { return new Vector4(1.0, 2.0, 3.0, 1.0); }
  public func GiveName() -> CName { return n"Given"; }
  public func GiveTweak() -> TweakDBID { return t"Items.Given"; }
  public func GiveSelf() -> ref<CallsSystem> { return this; }
  public func CallMix() -> Int32 { return this.Mix(40, "abc", new Vector4(5.0, 0.0, 0.0, 0.0)); }
}
)~";

class CallsTest : public Testing::ScriptMachineTest {
protected:
    void SetUp() override {
        // Must precede LoadText, since the script declares this class and its members as native
        // and needs them registered.
        RegisterCallsSystem();
        // A failure here is fatal to SetUp, and GoogleTest then skips the test body, so no test
        // runs with an empty system_.
        ASSERT_EQ(LoadText(kCallsScript).leftOut, 0u) << Errors();
        system_ = Engine::MakeHandle<CallsSystem>();
    }

    // Takes the values by non-const reference, so callers pass named variables and not literals;
    // these outlive the call that reads them.
    template <class Result, class... Values>
    bool CallMethod(const char* name, Result& result, Values&... values) {
        // The extra {} keeps the array from having zero length when there are no values. The span
        // below leaves it out: GiveBool has an array of one and a span of none.
        Engine::ScriptArgument arguments[] = {Engine::Arg(values)..., {}};
        Engine::ScriptArgument out = Engine::Arg(result);
        return Engine::CallMethod(&Engine::ExecuteFunction, system_.Get(), CName(name), &out,
                                  std::span<const Engine::ScriptArgument>(arguments, sizeof...(Values)));
    }

    Handle<CallsSystem> system_;
};

TEST_F(CallsTest, CppPassesEveryArgumentTypeToAScriptMethodByName) {
    Engine::String text = "hello";
    Engine::EntityID id{42};
    Engine::TweakDBID tweak{0x1234};
    CName name("Walk");
    Engine::Vector4 vector{1.5f, 0, 0, 1};
    Engine::Quaternion rotation{0, 0, 0, 1};
    float f = 0.25f;
    int32_t i = -3;
    bool b = true;
    // The handle is typed IScriptable although Take declares ref<Entity>; the call is still
    // expected to fit.
    Handle<IScriptable> entity(Engine::NewTypeObject<Engine::Entity>());
    Engine::String result = "untouched";
    ASSERT_TRUE(CallMethod("Take", result, text, id, tweak, name, vector, rotation, f, i, b, entity));
    // The tweak 0x1234 prints as 4660, the CName comparison as true, and whole floats without a
    // decimal point, as in "1.5,1" for X and W.
    EXPECT_EQ(result, "hello|42|4660|true|1.5,1|1|0.25|-3|true|entity");
    Handle<IScriptable> none;
    // An empty handle is a valid argument: the call succeeds and IsDefined in the script yields
    // false.
    ASSERT_TRUE(CallMethod("Take", result, text, id, tweak, name, vector, rotation, f, i, b, none));
    EXPECT_TRUE(result.ends_with("|none")) << result;
}

TEST_F(CallsTest, CppReadsEveryResultTypeOfAScriptMethod) {
    bool flag = false;
    // `flag` starts false and the property is true, so the value can only have come from the
    // object.
    system_->connected = true;
    ASSERT_TRUE(CallMethod("GiveBool", flag));
    EXPECT_TRUE(flag) << "the script reads the native property in place";
    // The arguments are unequal so that their order shows: 4 * 10 + 2 is 42, while swapped they
    // would give 24.
    int32_t a = 4, b = 2, number = 0;
    ASSERT_TRUE(CallMethod("GiveInt", number, a, b));
    EXPECT_EQ(number, 42);
    float f = 0;
    ASSERT_TRUE(CallMethod("GiveFloat", f));
    EXPECT_EQ(f, 2.5f);
    Engine::String text;
    ASSERT_TRUE(CallMethod("GiveString", text));
    EXPECT_EQ(text, "given");
    Engine::EntityID id{};
    ASSERT_TRUE(CallMethod("GiveEntityID", id));
    EXPECT_EQ(id.hash, 77u);
    Engine::Vector4 vector{};
    ASSERT_TRUE(CallMethod("GiveVector", vector));
    EXPECT_EQ(vector, (Engine::Vector4{1, 2, 3, 1}));
    CName name;
    ASSERT_TRUE(CallMethod("GiveName", name));
    EXPECT_EQ(name.hash, 0x2b79c265db7e2f76ull) << "FNV-1a 64 of the text";
    Engine::TweakDBID tweak{};
    ASSERT_TRUE(CallMethod("GiveTweak", tweak));
    // The leading 0xb is 11, the length of "Items.Given"; the remaining eight hex digits are the
    // CRC.
    EXPECT_EQ(tweak.value, 0xbca1d979aull) << "CRC-32 of the text, its length in bits 32 to 39";
    Handle<IScriptable> self;
    ASSERT_TRUE(CallMethod("GiveSelf", self));
    // Compares addresses, so the script must hand back this very object and not a copy.
    EXPECT_EQ(self.Get(), system_.Get());
}

TEST_F(CallsTest, ANativeReadsItsArgumentsInOrderAndSeesTheEndMarker) {
    int32_t result = 0;
    // Crosses the edge twice: C++ calls the script method CallMix, which calls the native Mix,
    // whose result travels back through both.
    ASSERT_TRUE(CallMethod("CallMix", result));
    EXPECT_EQ(result, 40 + 3 + 5) << "the native wrote its result, which the script returned";
    EXPECT_EQ(seen.a, 40);
    EXPECT_EQ(seen.b, "abc");
    EXPECT_EQ(seen.c.X, 5.0f);
    // Fatal on a mismatch, because the checks below index into `codes`.
    ASSERT_EQ(seen.codes.size(), 4u);
    EXPECT_NE(seen.codes[0], Engine::kEndOfArguments);
    EXPECT_NE(seen.codes[2], Engine::kEndOfArguments);
    EXPECT_EQ(seen.codes[3], 0x26) << "after the three arguments the frame holds the marker";
}

struct FailingCall {
    const char* what;
    std::function<bool(CallsTest&, Engine::String&)> call;
};

// Each refused call must return false, write nothing to its result and log nothing. The results
// start with recognisable values, "untouched" and 5, so that a stray write would show.
TEST_F(CallsTest, ACallThatDoesNotFitCallsNothingAndLeavesTheResult) {
    Engine::String result = "untouched";
    int32_t one = 1;
    float wrongType = 1;
    Handle<IScriptable> other(Engine::NewTypeObject<Engine::Entity>());
    Engine::ScriptArgument oneArgument[] = {Engine::Arg(one)};
    Engine::ScriptArgument floats[] = {Engine::Arg(wrongType), Engine::Arg(wrongType)};
    Engine::ScriptArgument out = Engine::Arg(result);
    int32_t number = 5;
    Engine::ScriptArgument numberOut = Engine::Arg(number);
    // Unlike the fixture's CallMethod, this lets a case choose its own receiver, result type and
    // argument list, including ones that do not match.
    auto call = [](IScriptable* object, const char* name, const Engine::ScriptArgument* result,
                   std::span<const Engine::ScriptArgument> arguments) {
        return Engine::CallMethod(&Engine::ExecuteFunction, object, CName(name), result, arguments);
    };
    EXPECT_FALSE(call(system_.Get(), "NoSuchMethod", &out, {})) << "missing";
    EXPECT_FALSE(call(system_.Get(), "GiveString", &out, oneArgument)) << "another argument count";
    EXPECT_FALSE(call(system_.Get(), "GiveInt", &numberOut, floats)) << "other argument types";
    EXPECT_FALSE(call(system_.Get(), "GiveInt", &out, oneArgument)) << "another result type and count";
    EXPECT_FALSE(call(other.Get(), "GiveString", &out, {})) << "a receiver of another class";
    EXPECT_EQ(result, "untouched");
    EXPECT_EQ(number, 5);
    // Finding the function on the right class first takes the lookup by name out of the picture,
    // so the refusal below has to come from ExecuteFunction checking the receiver.
    Engine::Function* give = Engine::FindMethod(system_->GetType(), CName("GiveString"));
    ASSERT_NE(give, nullptr);
    EXPECT_FALSE(Engine::ExecuteFunction(give, other.Get(), nullptr, 0, &out)) << "the function found, called on another class";
    EXPECT_EQ(result, "untouched");
    EXPECT_EQ(Errors(), "") << "failing calls log nothing";
}

// Follows script fields from both sides: C++ finds them as properties and writes them by offset,
// then a script method reads them back.
TEST_F(CallsTest, AScriptClassFieldIsAPropertyByNameAndType) {
    const char* script = R"~(
public class Feature extends IScriptable {
  let speed: Float;
  let label: String;
  let count: Int32;
  public func Sum() -> String { return s"\(this.speed) \(this.label) \(this.count)"; }
}
func MakeFeature() -> ref<Feature> { return new Feature(); }
func Describe(f: ref<Feature>) -> String { return f.Sum(); }
)~";
    ASSERT_EQ(LoadText(script).leftOut, 0u) << Errors();
    // The script names no module, so the class is found under its bare name.
    Engine::Class* feature = Engine::TypeSystem::Get().GetClass("Feature");
    ASSERT_NE(feature, nullptr);
    ASSERT_EQ(feature->Properties().size(), 3u);
    const Engine::Property* speed = feature->FindProperty("speed");
    const Engine::Property* label = feature->FindProperty("label");
    // Fatal if either is null, since both are dereferenced from here on.
    ASSERT_TRUE(speed && label);
    EXPECT_EQ(speed->type->Name(), "Float");
    EXPECT_EQ(label->type->Name(), "String");
    // Native code fills the fields of an object made through the type system.
    Handle<IScriptable> object(feature->CreateInstance());
    *reinterpret_cast<float*>(reinterpret_cast<char*>(object.Get()) + speed->offset) = 1.5f;
    *reinterpret_cast<Engine::String*>(reinterpret_cast<char*>(object.Get()) + label->offset) = "fast";
    Engine::String text;
    // The object made in C++ is passed as an IScriptable handle to a script parameter of type
    // ref<Feature>.
    ASSERT_TRUE(CallGlobal("Describe", text, object));
    // `count` was not written by the test, so the final 0 is the value the new instance started
    // with.
    EXPECT_EQ(text, "1.5 fast 0");
}

}  // namespace
}  // namespace ScriptVM
