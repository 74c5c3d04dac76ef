// The recording engine: natives the declarations name but the engine lacks record their calls
// and answer what a test programmed; a recording class's objects keep their native fields.
#include <thread>

#include "platform/scriptvm/script_test_fixture.h"

namespace ScriptVM {
namespace {

// The engine has neither class, so the machine stands in for both. They cover struct arguments, a
// returned object, a static and native fields.
const char* kDeclarations = R"~(
public native class RecordedRecord extends IScriptable {
  native let level: Int32;
  public native func Name() -> String;
}
public native class RecordedWorld extends IScriptable {
  native let size: Int32;
  public native func Find(id: EntityID, near: Vector4, tag: CName) -> Int32;
  public native func Record(key: String) -> ref<RecordedRecord>;
  public static native func Shared() -> ref<RecordedWorld>;
}
)~";

// Each MakeWorld call creates another object, yet answers and records go by member name, so they
// hold across these objects.
const char* kScripts = R"~(
func MakeWorld() -> ref<RecordedWorld> {
  let world = new RecordedWorld();
  world.size = 12;
  return world;
}
func Size() -> Int32 { return MakeWorld().size; }
func Finds() -> Int32 { return MakeWorld().Find(new EntityID(5), new Vector4(1.0, 2.0, 0.0, 1.0), n"door"); }
func RecordName() -> String {
  let record = MakeWorld().Record("Items.Gun");
  return IsDefined(record) ? record.Name() : "none";
}
func SharedIsDefined() -> Bool { return IsDefined(RecordedWorld.Shared()); }

class Counter {
  let count: Int32;
  func Add() { this.count += 1; }
}
func MakeCounter() -> ref<Counter> { return new Counter(); }
func CountOf(c: ref<Counter>) -> Int32 { return c.count; }
)~";

class RecordingTest : public Testing::ScriptMachineTest {
protected:
    void SetUp() override {
        LoadReport report = Load({{"r6/scripts/declarations.reds", kDeclarations, false}, {"r6/scripts/uses.reds", kScripts, false}});
        // A failure here keeps the test body from running against scripts that did not load.
        ASSERT_EQ(report.leftOut, 0u) << Errors();
    }
};

TEST_F(RecordingTest, ARecordingClassesObjectsKeepTheirNativeFields) {
    EXPECT_EQ(Call<int32_t>("Size"), 12);
}

TEST_F(RecordingTest, ACallIsRecordedWithItsArgumentsAndAnswersTheDefault) {
    EXPECT_EQ(Call<int32_t>("Finds"), 0);
    std::vector<RecordedCall> calls = machine_->Recording().CallsOf("RecordedWorld.Find");
    ASSERT_EQ(calls.size(), 1u);
    // The id and the vector arrive as objects keyed by field, the name as its text.
    EXPECT_EQ(calls[0].arguments,
              nlohmann::json::parse(R"([{"hash": 5}, {"X": 1.0, "Y": 2.0, "Z": 0.0, "W": 1.0}, "door"])"));
}

TEST_F(RecordingTest, AnAnswerIsAValueASequenceOrAnObject) {
    machine_->Recording().Program("RecordedWorld.Find", Answer::Value(7));
    EXPECT_EQ(Call<int32_t>("Finds"), 7);
    EXPECT_EQ(Call<int32_t>("Finds"), 7);

    // Two calls have already been counted for this member; without the restart in Program, index 2
    // would be past this sequence at once.
    machine_->Recording().Program("RecordedWorld.Find", Answer::Sequence({1, 2}));
    EXPECT_EQ(Call<int32_t>("Finds"), 1);
    EXPECT_EQ(Call<int32_t>("Finds"), 2);
    EXPECT_EQ(Call<int32_t>("Finds"), 0) << "past the sequence: the default";

    EXPECT_EQ(Call<Engine::String>("RecordName"), "none");
    // Both links need an answer: Record gives an object in place of null, and that object's Name
    // gives the text.
    machine_->Recording().Program("RecordedWorld.Record", Answer::Object());
    machine_->Recording().Program("RecordedRecord.Name", Answer::Value("Gun"));
    EXPECT_EQ(Call<Engine::String>("RecordName"), "Gun") << "a chain through a fresh recording object";

    EXPECT_FALSE(Call<bool>("SharedIsDefined"));
    machine_->Recording().Program("RecordedWorld.Shared", Answer::Object());
    EXPECT_TRUE(Call<bool>("SharedIsDefined")) << "statics record too";
}

TEST_F(RecordingTest, CallsFromOtherThreadsAreSerialisedByTheMachinesLock) {
    Engine::Handle<Engine::IScriptable> counter = Call<Engine::Handle<Engine::IScriptable>>("MakeCounter");
    ASSERT_TRUE(counter);
    auto add = [&] {
        for (int i = 0; i < 2000; ++i) {
            Engine::CallMethod(&Engine::ExecuteFunction, counter.Get(), Engine::CName("Add"), nullptr, {});
        }
    };
    std::thread other(add);
    // This thread adds too, so two threads make 2000 calls each on one object; an increment lost
    // between reading and writing count would leave the total below 4000.
    add();
    other.join();
    EXPECT_EQ(Call<int32_t>("CountOf", counter), 4000);
}

}  // namespace
}  // namespace ScriptVM
