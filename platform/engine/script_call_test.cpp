/*
 * Checks script calls from the outside, through the executor found by its address id. The suite
 * defines three small classes once, with functions that have script bodies and one with a native
 * handler, and all of them raise a shared counter when they run. The tests compare that counter,
 * the results and the executor's own body count to tell a call that ran from one that was refused.
 * The counter is reset before each test.
 */
#include "platform/engine/script_call.h"

#include <gtest/gtest.h>

#include "platform/engine/address_table.h"
#include "platform/engine/script_arguments.h"
#include "platform/engine/script_functions.h"
#include "platform/engine/type_system.h"

namespace {

using namespace Engine;

int calls = 0;

// A native handler in the form plug-ins write them: arguments one step at a time, then the
// end-of-arguments marker.
void AddHandler(IScriptable*, StackFrame* frame, void* result, IType*) {
    int32_t a = 0;
    int32_t b = 0;
    frame->ReadArgument(&a);
    frame->ReadArgument(&b);
    // The marker is expected only once both arguments are read, which shows that the frame
    // advanced by exactly two.
    EXPECT_EQ(frame->NextCode(), kEndOfArguments);
    frame->SkipEndOfArguments();
    ++calls;
    // The executor supplies a local for a function with a return type even when its caller wants
    // no result, so the sum is normally written there and then dropped.
    if (result) *static_cast<int32_t*>(result) = a + b;
}

class ScriptCallTest : public testing::Test {
protected:
    // The types are defined once for the suite, as types are never unregistered and each test can
    // share them. Only the objects are made anew per test.
    static void SetUpTestSuite() {
        base = DefineScriptClass("ScriptCallTestBase");
        derived = DefineScriptClass("ScriptCallTestDerived", base);
        other = DefineScriptClass("ScriptCallTestOther");
        DefineScriptMethod(base, "Greet", {{"String"}, "Int32"}, [](IScriptable*, void* const* args, void* result) {
            ++calls;
            *static_cast<int32_t*>(result) = static_cast<int32_t>(static_cast<String*>(args[0])->size());
        });
        DefineScriptMethod(base, "Take", {{"handle:ScriptCallTestBase"}, ""}, [](IScriptable*, void* const*, void*) {
            ++calls;
        });
        DefineScriptStatic(base, "Twice", {{"Float"}, "Float"}, [](IScriptable*, void* const* args, void* result) {
            ++calls;
            *static_cast<float*>(result) = 2 * *static_cast<float*>(args[0]);
        });
        DefineScriptGlobal("ScriptCallTestNot", {{"Bool"}, "Bool"}, [](IScriptable*, void* const* args, void* result) {
            ++calls;
            *static_cast<bool*>(result) = !*static_cast<bool*>(args[0]);
        });
        // A body that calls further functions through the executor, as game scripts call natives.
        DefineScriptMethod(base, "GreetTwice", {{"String"}, ""}, [](IScriptable* self, void* const* args, void*) {
            ++calls;
            // The argument points at the same String that the outer call received, so the text is
            // not copied on its way to Greet.
            ScriptArgument text{TypeSystem::Get().ResolveTypeName("String"), args[0]};
            CallMethod(Executor(), self, "Greet", nullptr, {&text, 1});
            CallMethod(Executor(), self, "Greet", nullptr, {&text, 1});
        });
        // Add is put together by hand to give it a native handler, so that calls to it take the
        // executor's stack-frame path while the functions above take the script-body path.
        Function* add = TypeSystem::Get().CreateFunction(FunctionKind::Member, base, "Add", "Add", &AddHandler,
                                                         kFunctionNative);
        add->AddParam("Int32", "arg");
        add->AddParam("Int32", "arg");
        add->SetReturnType("Int32");
        base->AddFunction(add);
    }

    void SetUp() override {
        calls = 0;
        // The object is of the derived class while the methods sit on the base, so finding them
        // takes a step up to the parent.
        object = Handle<IScriptable>(derived->CreateInstance());
        stranger = Handle<IScriptable>(other->CreateInstance());
    }

    // The executor as plug-ins reach it: through its address id.
    static ScriptExecutor Executor() {
        return reinterpret_cast<ScriptExecutor>(ResolveAddress(kScriptExecutorAddressId));
    }

    static inline Class* base = nullptr;
    static inline Class* derived = nullptr;
    static inline Class* other = nullptr;
    Handle<IScriptable> object;
    Handle<IScriptable> stranger;
};

TEST_F(ScriptCallTest, FindsMethodsOnAncestorsStaticsAndGlobals) {
    String text = "hello";
    int32_t length = -1;
    ScriptArgument lengthOut = Arg(length);
    ScriptArgument greetArgs[] = {Arg(text)};
    ASSERT_TRUE(CallMethod(Executor(), object.Get(), "Greet", &lengthOut, greetArgs));
    EXPECT_EQ(length, 5);

    int32_t a = 2, b = 40, sum = 0;
    ScriptArgument sumOut = Arg(sum);
    ScriptArgument addArgs[] = {Arg(a), Arg(b)};
    ASSERT_TRUE(CallMethod(Executor(), object.Get(), "Add", &sumOut, addArgs));
    EXPECT_EQ(sum, 42);
    EXPECT_TRUE(CallMethod(Executor(), object.Get(), "Add", nullptr, addArgs));  // result not wanted

    float x = 1.5f, twice = 0;
    ScriptArgument twiceOut = Arg(twice);
    ScriptArgument twiceArgs[] = {Arg(x)};
    // The static is asked for on the derived class but defined on its base, so this lookup has to
    // climb as well.
    ASSERT_TRUE(CallStatic(Executor(), "ScriptCallTestDerived", "Twice", &twiceOut, twiceArgs));
    EXPECT_EQ(twice, 3.0f);

    bool flag = false, negated = false;
    ScriptArgument notOut = Arg(negated);
    ScriptArgument notArgs[] = {Arg(flag)};
    ASSERT_TRUE(CallGlobal(Executor(), "ScriptCallTestNot", &notOut, notArgs));
    EXPECT_TRUE(negated);

    // Arg gives the type "handle:IScriptable", while Take declares a handle of the base class. The
    // call passes because the object inside is of a class derived from that base.
    ScriptArgument takeArgs[] = {Arg(object)};
    EXPECT_TRUE(CallMethod(Executor(), object.Get(), "Take", nullptr, takeArgs));
    // Greet, Twice, the global and Take ran once each and Add ran twice, which makes 6. The Add
    // whose result was not wanted still counts.
    EXPECT_EQ(calls, 6);
}

TEST_F(ScriptCallTest, FailedCallsRunNothingAndLeaveTheResultAlone) {
    String text = "hello";
    int32_t number = 3;
    float real = 0;
    ScriptArgument realOut = Arg(real);
    ScriptArgument textArg = Arg(text);
    ScriptArgument numberArg = Arg(number);
    ScriptArgument strangerArg = Arg(stranger);
    // The function is looked up on its own for the last case: a call by name on the stranger would
    // already fail in the lookup and never reach the executor's check of the receiver.
    Function* greet = FindMethod(base, "Greet");
    ASSERT_NE(greet, nullptr);

    struct Case {
        const char* what;
        std::function<bool(const ScriptArgument* result)> call;
    };
    // The cases fail at different stages. Missing names end in a null function, and Greet is
    // missing as a static because it is a member. A null object stops before the lookup, and the
    // others are refused when the executor compares counts, types and classes.
    const Case cases[] = {
        {"missing function", [&](auto* r) { return CallMethod(Executor(), object.Get(), "NoSuch", r, {&textArg, 1}); }},
        {"missing global", [&](auto* r) { return CallGlobal(Executor(), "NoSuchGlobal", r, {}); }},
        {"missing static", [&](auto* r) { return CallStatic(Executor(), "ScriptCallTestBase", "Greet", r, {&textArg, 1}); }},
        {"no object", [&](auto* r) { return CallMethod(Executor(), nullptr, "Greet", r, {&textArg, 1}); }},
        {"too few", [&](auto* r) { return CallMethod(Executor(), object.Get(), "Greet", r, {}); }},
        {"too many", [&](auto* r) {
             ScriptArgument two[] = {textArg, textArg};
             return CallMethod(Executor(), object.Get(), "Greet", r, two);
         }},
        {"other type", [&](auto* r) { return CallMethod(Executor(), object.Get(), "Greet", r, {&numberArg, 1}); }},
        {"reference of another class", [&](auto* r) { return CallMethod(Executor(), object.Get(), "Take", r, {&strangerArg, 1}); }},
        {"receiver of another class", [&](auto* r) { return Executor()(greet, stranger.Get(), &textArg, 1, r); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The start value of -7 is one that Greet cannot return, since it gives a length, so any
        // write to the result would show.
        int32_t length = -7;
        ScriptArgument lengthOut = Arg(length);
        EXPECT_FALSE(c.call(&lengthOut));
        EXPECT_EQ(length, -7);
    }
    // A result location of another type than the function's result.
    EXPECT_FALSE(CallMethod(Executor(), object.Get(), "Greet", &realOut, {&textArg, 1}));
    // Greet would have given 5 for this text. The Float location keeps its 0 because the result's
    // type is checked before the body runs, not after.
    EXPECT_EQ(real, 0.0f);
    // The counter covers all the cases above together: not one of the refused calls reached a
    // body.
    EXPECT_EQ(calls, 0);
}

// Benchmarks take the time of the bodies that callers outside the game run out of the callers' work:
// each such call counts once, nested calls within it are part of it, and a failed call runs none.
TEST_F(ScriptCallTest, CountsTheBodiesRunForCallersOutsideTheGame) {
    String text = "hi";
    ScriptArgument textArg = Arg(text);
    int32_t a = 1, b = 2;
    ScriptArgument addArgs[] = {Arg(a), Arg(b)};
    struct Case {
        const char* what;
        std::function<bool()> call;
        // The expected rise of the executor's own count, kept apart from the functions that ran.
        // GreetTwice runs three functions, itself and Greet twice, but the nested two belong to
        // the outer body, so it expects 1 here and 3 in calls.
        uint64_t bodies;
        int calls;
    };
    const Case cases[] = {
        {"script body", [&] { return CallMethod(Executor(), object.Get(), "Greet", nullptr, {&textArg, 1}); }, 1, 1},
        {"native handler", [&] { return CallMethod(Executor(), object.Get(), "Add", nullptr, addArgs); }, 1, 1},
        {"body calling two more", [&] { return CallMethod(Executor(), object.Get(), "GreetTwice", nullptr, {&textArg, 1}); }, 1, 3},
        {"failed call", [&] { return !CallMethod(Executor(), stranger.Get(), "Greet", nullptr, {&textArg, 1}); }, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        calls = 0;
        // The executor's count runs on across tests and is not reset, so each case compares the
        // difference. The local counter can simply start at 0.
        uint64_t before = ScriptBodiesRun();
        // The case with the failing call negates its answer, so true means that every case went as
        // planned.
        EXPECT_TRUE(c.call());
        EXPECT_EQ(ScriptBodiesRun() - before, c.bodies);
        EXPECT_EQ(calls, c.calls);
    }
}

}  // namespace
