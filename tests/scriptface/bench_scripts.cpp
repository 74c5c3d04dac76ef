#include "tests/scriptface/bench_scripts.h"

#include <algorithm>
#include <cstdio>

#include "tests/scriptface/bundle_machine.h"

namespace ScriptFace {
namespace {

std::set<std::string> unanswered;

}  // namespace

BenchScripts::BenchScripts(std::vector<ScriptVM::SourceFile> files) {
    ScriptVM::MachineOptions options = BundleMachineOptions();
    options.log = [this](ScriptVM::LogLevel level, const std::string& text) {
        if (level != ScriptVM::LogLevel::Error) return;
        if (errors_++ == 0) std::fprintf(stderr, "script error: %s\n", text.c_str());
    };
    machine_ = std::make_unique<ScriptVM::Machine>(std::move(options));
    machine_->Recording().OnNoEngineBody([](const std::string& line) { unanswered.insert(line); });
    ScriptVM::LoadReport report = machine_->Load(std::move(files));
    if (report.leftOut != 0) std::fprintf(stderr, "%zu of the script files were left out\n", report.leftOut);
    loaded_ = report.leftOut == 0;
    machine_->Recording().Program("VantorelMP_IsActive", ScriptVM::Answer::Value(true));
}

bool BenchScripts::Logged(const char* const* lines, size_t count) const {
    std::set<std::string> logged;
    for (const ScriptVM::RecordedCall& call : machine_->Recording().CallsOf("NetworkGameSystem.Log")) {
        logged.insert(call.arguments.at(0).get<std::string>());
    }
    return std::all_of(lines, lines + count, [&logged](const char* line) { return logged.contains(line); });
}

const std::set<std::string>& BenchScripts::Unanswered() { return unanswered; }

}  // namespace ScriptFace
