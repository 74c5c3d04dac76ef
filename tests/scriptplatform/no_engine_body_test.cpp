// The strict test harness: a call of a game native that has no engine body here fails the test
// with the stand-in game's warning line, once per native, unless the test programmed or allowed
// it; the natives that the test's own scripts declare stay silent seams. Both fixtures hold it.
#include <gtest/gtest-spi.h>

#include <functional>

#include "platform/engine/game_world.h"
#include "platform/engine/memory.h"
#include "platform/scriptvm/script_test_fixture.h"
#include "tests/scriptface/bundle_fixture.h"

namespace ScriptPlatform {
namespace {

using ScriptVM::Answer;
using Lines = std::vector<std::string>;

// A small game API of natives the engine lacks.
const char* kApi = R"~(
public native class TestWeather extends IScriptable {
  public static native func Rain() -> Int32;
}
public static native func TestSunshine() -> Float;
)~";

const char* kHarnessScript = R"~(
public static native func Seam() -> Int32;
func Rain() -> Int32 { return TestWeather.Rain(); }
func RainTwiceAndSun() -> Int32 { return TestWeather.Rain() + TestWeather.Rain() + Cast<Int32>(TestSunshine()); }
func SeamValue() -> Int32 { return Seam(); }
)~";

// The failures that `run` reports in this thread, each as its last line, instead of failing.
Lines FailuresOf(const std::function<void()>& run) {
    testing::TestPartResultArray results;
    {
        testing::ScopedFakeTestPartResultReporter reporter(testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD,
                                                           &results);
        run();
    }
    Lines lines;
    for (int i = 0; i < results.size(); ++i) {
        std::string message = results.GetTestPartResult(i).message();
        lines.push_back(message.substr(message.rfind('\n') + 1));
    }
    return lines;
}

class StrictHarness : public ScriptVM::Testing::ScriptMachineTest {
protected:
    std::vector<ScriptVM::SourceFile> Declarations() const override {
        std::vector<ScriptVM::SourceFile> files = ScriptMachineTest::Declarations();
        files.push_back({"<api>/weather.reds", kApi, true});
        return files;
    }
    void SetUp() override {
        ScriptVM::LoadReport report = LoadText(kHarnessScript);
        ASSERT_EQ(report.leftOut, 0u) << Errors();
    }
};

TEST_F(StrictHarness, AnUnprogrammedGameNativeFailsTheTestOnceWithTheWarningLine) {
    int32_t answer = -1;
    EXPECT_EQ(FailuresOf([&] { answer = Call<int32_t>("RainTwiceAndSun"); }),
              (Lines{"TestWeather.Rain has no engine body here: answered its default",
                     "TestSunshine has no engine body here: answered its default"}));
    EXPECT_EQ(answer, 0) << "the defaults";
    EXPECT_EQ(FailuresOf([&] { Call<int32_t>("Rain"); }), Lines{}) << "once per native";
    EXPECT_EQ(machine_->Recording().CallsOf("TestWeather.Rain").size(), 3u) << "every call recorded";
}

TEST_F(StrictHarness, AProgrammedOrAllowedNativeAndTheScriptsOwnSeamsPass) {
    const struct {
        const char* what;
        std::function<void(ScriptVM::Recorder&)> prepare;
        const char* function;
        std::vector<int32_t> answers;  // of successive calls
    } cases[] = {
        {"programmed", [](ScriptVM::Recorder& r) { r.Program("TestWeather.Rain", Answer::Value(7)); }, "Rain", {7, 7}},
        {"a sequence, and past its end", [](ScriptVM::Recorder& r) { r.Program("TestWeather.Rain", Answer::Sequence({3})); }, "Rain",
         {3, 0}},
        {"allowed", [](ScriptVM::Recorder& r) { r.Allow("TestWeather.Rain"); }, "Rain", {0, 0}},
        {"the script's own seam", [](ScriptVM::Recorder&) {}, "SeamValue", {0, 0}},
    };
    for (const auto& c : cases) {
        SetUp();
        c.prepare(machine_->Recording());
        std::vector<int32_t> answers;
        Lines failures = FailuresOf([&] {
            for (size_t i = 0; i < c.answers.size(); ++i) answers.push_back(Call<int32_t>(c.function));
        });
        EXPECT_EQ(failures, Lines{}) << c.what;
        EXPECT_EQ(answers, c.answers) << c.what;
    }
}

// The bundle's lights of a remote car set its brake and reverse lights: neither has a body here.
using BundleStrictness = ScriptFace::BundleScripts;

Engine::Handle<Engine::IScriptable> Car() {
    return Engine::Handle<Engine::IScriptable>(Engine::MakeHandle<Engine::VehicleObject>().Get());
}

TEST_F(BundleStrictness, AnUnprogrammedGameNativeFailsABundleTest) {
    Load();
    Engine::Handle<Engine::IScriptable> car = Car();
    EXPECT_EQ(FailuresOf([&] { CallNetVoid("ApplyVehicleLights", car, true, false); }),
              (Lines{"VehicleObject.SetBrakeLights has no engine body here: answered its default",
                     "VehicleObject.SetReverseLights has no engine body here: answered its default"}));
}

TEST_F(BundleStrictness, AProgrammedOrAllowedGameNativePassesABundleTest) {
    Load();
    Allow("VehicleObject.SetBrakeLights");
    Allow("VehicleObject.SetReverseLights");
    Engine::Handle<Engine::IScriptable> car = Car();
    EXPECT_EQ(FailuresOf([&] { CallNetVoid("ApplyVehicleLights", car, true, false); }), Lines{});
    EXPECT_EQ(FirstArguments("VehicleObject.SetBrakeLights"), std::vector<nlohmann::json>{true}) << "the brake lights on";
}

}  // namespace
}  // namespace ScriptPlatform
