#include "tests/scriptface/bundle_fixture.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "platform/engine/delay_system.h"
#include "platform/engine/game_instance.h"
#include "platform/engine/type_system.h"
#include "platform/scriptvm/script_test_fixture.h"
#include "tests/scriptface/bundle_machine.h"

namespace ScriptFace {
namespace {

namespace fs = std::filesystem;

// Seams that are no class methods (so no wrapper reaches them): the probes take their place.
// tests/scriptface/CMakeLists.txt (reds_check_probes) leaves the same files out.
const std::vector<std::string> kReplacedByProbes = {"World/Teleport.reds", "World/QuietSweep.reds", "World/Interiors.reds",
                                                     "Phone/Phone.reds"};

}  // namespace

void BundleScripts::SetUp() {
    Engine::StartEngine();
    RegisterNetworkStandIn();
    ClearKnobs();
}

void BundleScripts::TearDown() {
    ForgetNetworkSystem();
    network_ = {};
    Engine::StopEngine();
    machine_.reset();
}

void BundleScripts::Load(bool active) {
    ScriptVM::MachineOptions options = BundleMachineOptions();
    options.stepLimit = 1'000'000;
    options.log = [this](ScriptVM::LogLevel level, const std::string& text) {
        (level == ScriptVM::LogLevel::Error ? errors_ : infos_).push_back(text);
    };
    machine_ = std::make_unique<ScriptVM::Machine>(std::move(options));
    ScriptVM::Testing::FailOnNoEngineBody(machine_->Recording());
    machine_->SetEngineCallSink([this](const nlohmann::json& call) { engineCalls_.push_back(call); });
    std::vector<std::string> replaced;
    std::vector<std::string> keptProbes;
    // Each seam lands in one list: `replaced` loses the bundle's file, `keptProbes` loses the
    // probe. With realSeams_ holding "World/Interiors.reds", that one goes to `keptProbes` and the
    // other three to `replaced`.
    for (const std::string& seam : kReplacedByProbes) {
        bool real = std::find(realSeams_.begin(), realSeams_.end(), seam) != realSeams_.end();
        (real ? keptProbes : replaced).push_back(seam);
    }
    std::vector<ScriptVM::SourceFile> files = BundleScriptFiles(replaced);
    for (ScriptVM::SourceFile& probe : ScriptFilesIn("tests/scriptface/probes")) {
        // Only file names are compared, as the folders differ: "probes/Interiors.reds" gives way
        // to "World/Interiors.reds".
        bool replacedSeam = std::any_of(keptProbes.begin(), keptProbes.end(), [&probe](const std::string& seam) {
            return fs::path(probe.path).filename() == fs::path(seam).filename();
        });
        if (!replacedSeam) files.push_back(std::move(probe));
    }
    for (const std::string& folder : moreProbes_) {
        for (ScriptVM::SourceFile& probe : ScriptFilesIn(folder)) files.push_back(std::move(probe));
    }
    ScriptVM::LoadReport report = machine_->Load(std::move(files));
    // A failed ASSERT leaves Load but not the test that called it, and the game instance and
    // network object are then not created.
    ASSERT_EQ(report.leftOut, 0u) << Errors();

    // Programmed before the game instance exists, since its systems read the switch as they
    // attach.
    Program("VantorelMP_IsActive", ScriptVM::Answer::Value(active));
    Engine::CreateGameInstance();
    // Must follow CreateGameInstance: the object stores the current instance.
    network_ = CreateNetworkSystem();
}

std::vector<nlohmann::json> BundleScripts::FirstArguments(const std::string& member) {
    std::vector<nlohmann::json> values;
    for (const ScriptVM::RecordedCall& call : CallsOf(member)) values.push_back(call.arguments.at(0));
    return values;
}

std::vector<nlohmann::json> BundleScripts::EngineCallsOf(const std::string& function) const {
    std::vector<nlohmann::json> calls;
    for (const nlohmann::json& call : engineCalls_) {
        if (call["function"] == function) calls.push_back(call["args"]);
    }
    return calls;
}

std::vector<std::string> BundleScripts::Notes() {
    std::vector<std::string> notes;
    for (const nlohmann::json& text : FirstArguments("Note")) notes.push_back(text.get<std::string>());
    return notes;
}

namespace {

// Numbers to four decimals, so that a Float reads as it was written.
nlohmann::json Rounded(const nlohmann::json& value) {
    // A Float 0.1 arrives as the double 0.10000000149; times 10000 and rounded it is 1000, which
    // divides back to 0.1.
    if (value.is_number_float()) return std::round(value.get<double>() * 10000) / 10000;
    if (!value.is_structured()) return value;
    nlohmann::json copy = value;
    // Recurses through arrays and objects, so nested numbers are rounded too.
    for (auto& item : copy) item = Rounded(item);
    return copy;
}

}  // namespace

std::vector<std::string> BundleScripts::CallsBeginning(const std::string& prefix) {
    std::vector<std::string> calls;
    for (const ScriptVM::RecordedCall& call : Recording().Calls()) {
        if (call.member.starts_with(prefix)) calls.push_back(call.member + Rounded(call.arguments).dump());
    }
    return calls;
}

std::string BundleScripts::Errors() const {
    std::string joined;
    for (const std::string& line : errors_) joined += line + "\n";
    return joined;
}

void BundleScripts::RunFrames(int count, double dt) {
    for (int i = 0; i < count; ++i) Engine::BeginFrame(dt);
}

// The ScriptFace:: qualifier reaches the free function; without it the method would call itself
// endlessly.
void BundleScripts::SetKnob(const std::string& key, float value) { ScriptFace::SetKnob(key, value); }

void BundleScripts::RemoveGameSystem(const char* engineClass) {
    Engine::Class* type = Engine::TypeSystem::Get().GetClass(engineClass);
    // A mistyped class name fails here instead of leaving the system in place unnoticed. Call
    // after Load, which creates the instance used below.
    ASSERT_NE(type, nullptr) << engineClass;
    Engine::CurrentGameInstance()->systemMap.erase(type);
}

void BundleScripts::SetNetworkPresent(bool present) { ScriptFace::SetNetworkPresent(present); }

}  // namespace ScriptFace
