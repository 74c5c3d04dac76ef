#include "tests/scriptface/bundle_fixture.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/engine/class_type.h"
#include "platform/engine/delay_system.h"
#include "platform/engine/game_classes.h"
#include "platform/engine/game_instance.h"
#include "platform/engine/memory.h"
#include "platform/engine/native_function.h"
#include "platform/engine/script_api/script_api.h"
#include "platform/engine/stack_frame.h"
#include "platform/engine/type_system.h"

namespace ScriptFace {
namespace {

namespace fs = std::filesystem;

const fs::path kSource = VANTOREL_SOURCE_DIR;
// Seams that are no class methods (so no wrapper reaches them): the probes take their place.
const std::vector<std::string> kReplacedByProbes = {"World/Teleport.reds", "World/QuietSweep.reds"};

// The plug-in's network game system, under the name it registers.
class NetworkStandIn final : public Engine::IGameSystem {
public:
    static constexpr const char* kName = "NetworkGameSystem";
    Engine::Class* GetNativeType() override { return Engine::TypeSystem::Get().GetClass(kName); }
};

std::map<std::string, float> knobs;
Engine::Handle<Engine::IScriptable> presentNetwork;

void ConfigNumber(Engine::IScriptable*, Engine::StackFrame* frame, void* result, Engine::IType*) {
    Engine::String key;
    float fallback = 0;
    frame->ReadArgument(&key);
    frame->ReadArgument(&fallback);
    frame->SkipEndOfArguments();
    auto found = knobs.find(key);
    if (result) *static_cast<float*>(result) = found == knobs.end() ? fallback : found->second;
}

void GetNetworkGameSystem(Engine::IScriptable*, Engine::StackFrame* frame, void* result, Engine::IType*) {
    frame->SkipEndOfArguments();
    if (result) *static_cast<Engine::Handle<Engine::IScriptable>*>(result) = presentNetwork;
}

// Once per process, as the plug-in registers its class: the class, its option reader and the
// game instance's accessor.
void RegisterNetworkStandIn() {
    Engine::TypeSystem& types = Engine::TypeSystem::Get();
    if (types.GetClass(NetworkStandIn::kName)) return;
    auto* type = Engine::NewTypeObject<Engine::NativeClass<NetworkStandIn>>(NetworkStandIn::kName);
    type->parent = types.GetClass("gameIGameSystem");
    type->flags = Engine::kClassNative;
    types.RegisterType(type, types.NextAsyncTypeId());
    types.SetScriptToNative("Vantorel.Network.Managers.NetworkGameSystem", NetworkStandIn::kName);
    types.SetNativeToScript(NetworkStandIn::kName, "Vantorel.Network.Managers.NetworkGameSystem");
    Engine::AddNativeFunction(Engine::FunctionKind::Member, type, "ConfigNumber", &ConfigNumber, {"String", "Float"}, "Float");
    Engine::AddNativeFunction(Engine::FunctionKind::Static, types.GetClass("ScriptGameInstance"), "GetNetworkGameSystem",
                              &GetNetworkGameSystem, {}, "handle:NetworkGameSystem");
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The .reds files below `root`, named relative to `base`, in path order.
std::vector<ScriptVM::SourceFile> ScriptsUnder(const fs::path& root, const fs::path& base, const std::vector<std::string>& without) {
    std::vector<ScriptVM::SourceFile> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.path().extension() != ".reds") continue;
        std::string relative = fs::relative(entry.path(), root).generic_string();
        if (std::find(without.begin(), without.end(), relative) != without.end()) continue;
        files.push_back({fs::relative(entry.path(), base).generic_string(), ReadFile(entry.path()), false});
    }
    std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.path < b.path; });
    return files;
}

}  // namespace

void BundleScripts::SetUp() {
    Engine::StartEngine();
    RegisterNetworkStandIn();
    knobs.clear();
}

void BundleScripts::TearDown() {
    presentNetwork = {};
    network_ = {};
    Engine::StopEngine();
    machine_.reset();
}

void BundleScripts::Load(bool active) {
    ScriptVM::MachineOptions options;
    options.recordMissingNatives = true;  // the plug-in's natives
    options.stepLimit = 1'000'000;
    options.log = [this](ScriptVM::LogLevel level, const std::string& text) {
        (level == ScriptVM::LogLevel::Error ? errors_ : infos_).push_back(text);
    };
    for (const Engine::ScriptApi::EmbeddedFile& file : Engine::ScriptApi::Files()) {
        options.declarations.push_back({"script_api/" + std::string(file.name), std::string(file.text), true});
    }
    machine_ = std::make_unique<ScriptVM::Machine>(std::move(options));
    machine_->SetEngineCallSink([this](const nlohmann::json& call) { engineCalls_.push_back(call); });
    std::vector<ScriptVM::SourceFile> files =
        ScriptsUnder(kSource / "bundle/cyber/r6/scripts/VantorelMP", kSource / "bundle/cyber", kReplacedByProbes);
    for (ScriptVM::SourceFile& probe : ScriptsUnder(kSource / "tests/scriptface/probes", kSource / "tests/scriptface", {})) {
        files.push_back(std::move(probe));
    }
    ScriptVM::LoadReport report = machine_->Load(std::move(files));
    ASSERT_EQ(report.leftOut, 0u) << Errors();

    Program("VantorelMP_IsActive", ScriptVM::Answer::Value(active));
    Engine::CreateGameInstance();
    network_ = Engine::Handle<Engine::IScriptable>(Engine::TypeSystem::Get().GetClass(NetworkStandIn::kName)->CreateInstance());
    static_cast<Engine::IGameSystem*>(network_.Get())->gameInstance = Engine::CurrentGameInstance();
    presentNetwork = network_;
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
    if (value.is_number_float()) return std::round(value.get<double>() * 10000) / 10000;
    if (!value.is_structured()) return value;
    nlohmann::json copy = value;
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

void BundleScripts::SetKnob(const std::string& key, float value) { knobs[key] = value; }

void BundleScripts::SetNetworkPresent(bool present) { presentNetwork = present ? network_ : Engine::Handle<Engine::IScriptable>(); }

}  // namespace ScriptFace
