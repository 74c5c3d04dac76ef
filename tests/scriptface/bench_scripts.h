#pragma once
// The bundle's scripts for a benchmark: a machine loaded with the files and the plug-in's switch
// on, which tells the first script error on standard error and keeps the line of every native
// that a script called without an engine body, to be printed beside the figures.
#include <initializer_list>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/engine/handle.h"
#include "platform/engine/script_arguments.h"
#include "platform/engine/scriptable.h"
#include "platform/scriptvm/machine.h"

namespace ScriptFace {

class BenchScripts {
public:
    // After the engine's start and the network stand-in's registration.
    explicit BenchScripts(std::vector<ScriptVM::SourceFile> files);

    ScriptVM::Recorder& Recording() { return machine_->Recording(); }
    void EndFrame() { machine_->EndFrame(); }
    // Every file loaded and no script failed.
    bool Clean() const { return loaded_ && errors_ == 0; }
    // Whether each of the lines was logged through the plug-in.
    bool Logged(const char* const* lines, size_t count) const;
    // The natives without a body that scripts called, in every machine of the process so far.
    static const std::set<std::string>& Unanswered();

private:
    std::unique_ptr<ScriptVM::Machine> machine_;
    size_t errors_ = 0;
    bool loaded_ = false;
};

// Calls a script method of the network game system by name, as the plug-in calls it; false when
// it did not run.
bool CallNetwork(const Engine::Handle<Engine::IScriptable>& network, const char* method,
                 std::initializer_list<Engine::ScriptArgument> arguments);

// Of frame times: the mean and the 99th percentile.
double Mean(const std::vector<double>& micros);
double Percentile99(std::vector<double> micros);

}  // namespace ScriptFace
