/*
 * Connects the script machine to the game's log and to an optional file of engine calls. Load
 * builds the machine, attaches the listeners and only then loads the game folder, so output during
 * loading is caught too. EndFrame and ReportTimes work on that same machine and do nothing before
 * Load has created it.
 */
#include "tools/gamehost/script_host.h"

#include "platform/engine/script_api/script_api.h"
#include "platform/engine/script_systems.h"
#include "platform/scriptvm/names.h"
#include "tools/gamehost/loader_log.h"

namespace GameHost {
namespace {

std::vector<ScriptVM::SourceFile> Declarations() {
    std::vector<ScriptVM::SourceFile> files;
    for (const Engine::ScriptApi::EmbeddedFile& file : Engine::ScriptApi::Files()) {
        files.push_back({"script_api/" + std::string(file.name), std::string(file.text), true});
    }
    return files;
}

}  // namespace

// Leaves the log callback unset; Load adds its own before it builds the machine.
ScriptVM::MachineOptions GameMachineOptions() {
    ScriptVM::MachineOptions options;
    options.declarations = Declarations();
    return options;
}

ScriptHost::ScriptHost() = default;

// The listener is registered outside this object and would otherwise outlive it.
ScriptHost::~ScriptHost() {
    Engine::SetScriptLogListener(nullptr);
}

void ScriptHost::Load(const std::filesystem::path& gameFolder, const std::optional<std::filesystem::path>& engineCalls) {
    ScriptVM::MachineOptions options = GameMachineOptions();
    options.log = [](ScriptVM::LogLevel level, const std::string& text) {
        // Levels other than Error are written as "info".
        WriteLog("scripts", level == ScriptVM::LogLevel::Error ? "error" : "info", text);
    };
    machine_ = std::make_unique<ScriptVM::Machine>(std::move(options));
    machine_->Recording().OnNoEngineBody([](const std::string& line) { WriteLog("scripts", "warning", line); });
    Engine::SetScriptLogListener([](Engine::CName channel, const std::string& text) {
        WriteLog("scripts", "info", "[" + ScriptVM::Names::Text(channel) + "] " + text);
    });
    if (engineCalls) {
        engineCalls_.open(*engineCalls, std::ios::binary | std::ios::trunc);
        // A file that cannot be opened does not stop the load: writes to the failed stream have no
        // effect, and EndFrame skips the flush.
        if (!engineCalls_) Report("scripts", "cannot write the engine calls to %s", engineCalls->c_str());
        machine_->SetEngineCallSink([this](const nlohmann::json& call) { engineCalls_ << call.dump() << '\n'; });
    }
    ScriptVM::LoadReport report = machine_->LoadGameFolder(gameFolder);
    Report("scripts", "loaded %zu files (%zu left out)", report.loaded, report.leftOut);
}

void ScriptHost::EndFrame() {
    if (!machine_) return;
    machine_->EndFrame();
    // Flushing here hands the finished frame's lines to the system, so they survive if the process
    // later ends abruptly.
    if (engineCalls_.is_open()) engineCalls_.flush();
}

void ScriptHost::ReportTimes() const {
    if (!machine_) return;
    ScriptVM::FrameTimes times = machine_->ScriptTimePerFrame();
    Report("scripts", "script time per frame: mean %.1f us, p99 %.1f us, max %.1f us", times.meanMicros, times.p99Micros,
           times.maxMicros);
}

}  // namespace GameHost
