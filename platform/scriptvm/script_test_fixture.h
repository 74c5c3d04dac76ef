#pragma once
// A machine for tests: loads script texts (natives the engine lacks record), keeps every log
// line, and calls script functions by name the way the plug-in does. Tests are strict: a call of
// a declared game native without an engine body that the test neither programmed nor allowed
// fails the test.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/game_classes.h"
#include "platform/engine/script_arguments.h"
#include "platform/engine/script_call.h"
#include "platform/scriptvm/machine.h"

namespace ScriptVM::Testing {

// The few engine declarations that the machine's own tests use.
inline const char* kTestDeclarations = R"~(
public native class IScriptable {
  public final native func GetClassName() -> CName;
  public final native func IsA(className: CName) -> Bool;
  public final native func IsExactlyA(className: CName) -> Bool;
}
public native struct Vector4 {
  native let X: Float;
  native let Y: Float;
  native let Z: Float;
  native let W: Float;
}
public native struct Quaternion {
  native let i: Float;
  native let j: Float;
  native let k: Float;
  native let r: Float;
}
public native struct EntityID {
  native let hash: Uint64;
}
public native class Entity extends IScriptable {}
)~";

// The strict harness: each game native without an engine body, called unprogrammed and not
// allowed, fails the running test once with the line the stand-in game logs.
inline void FailOnNoEngineBody(Recorder& recorder) {
    recorder.OnNoEngineBody([](const std::string& line) { ADD_FAILURE() << line; });
}

class ScriptMachineTest : public testing::Test {
protected:
    void TearDown() override { machine_.reset(); }

    // The game API's declaration files the scripts load after; a fixture may give the game's own.
    virtual std::vector<SourceFile> Declarations() const { return {{"<api>/test.reds", kTestDeclarations, true}}; }

    // Loads the files (path, text) after the declarations; returns the report.
    LoadReport Load(std::vector<SourceFile> files, bool recordMissing = true) {
        machine_.reset();
        errors_.clear();
        Engine::RegisterGameClasses();  // the engine's classes and their script names, as the game has them
        MachineOptions options;
        options.recordMissingNatives = recordMissing;
        options.stepLimit = 10'000;  // a hanging script ends quickly
        options.log = [this](LogLevel level, const std::string& text) {
            (level == LogLevel::Error ? errors_ : infos_).push_back(text);
        };
        options.declarations = Declarations();
        options.syntaxCache = syntaxCache_;
        machine_ = std::make_unique<Machine>(std::move(options));
        FailOnNoEngineBody(machine_->Recording());
        return machine_->Load(std::move(files));
    }
    LoadReport LoadText(const std::string& text) { return Load({{"r6/scripts/test.reds", text, false}}); }
    // The member ("Class.Member", a global's name) may answer its default.
    void Allow(const std::string& member) { machine_->Recording().Allow(member); }

    // Calls a global script function by name; false when the call did not fit.
    template <class Result, class... Values>
    bool CallGlobal(const std::string& name, Result& result, Values... values) {
        Engine::ScriptArgument arguments[] = {Engine::Arg(values)..., {}};
        Engine::ScriptArgument out = Engine::Arg(result);
        return Engine::CallGlobal(&Engine::ExecuteFunction, Engine::CName(name), &out,
                                  std::span<const Engine::ScriptArgument>(arguments, sizeof...(Values)));
    }
    template <class Result, class... Values>
    Result Call(const std::string& name, Values... values) {
        Result result{};
        EXPECT_TRUE(CallGlobal(name, result, values...)) << name;
        return result;
    }
    template <class... Values>
    bool CallVoid(const std::string& name, Values... values) {
        Engine::ScriptArgument arguments[] = {Engine::Arg(values)..., {}};
        return Engine::CallGlobal(&Engine::ExecuteFunction, Engine::CName(name), nullptr,
                                  std::span<const Engine::ScriptArgument>(arguments, sizeof...(Values)));
    }

    // What the scripts noted, in order, through a native "Note(text: String)" they declare.
    std::vector<std::string> Notes() const {
        std::vector<std::string> notes;
        for (const RecordedCall& call : machine_->Recording().CallsOf("Note")) notes.push_back(call.arguments[0]);
        return notes;
    }

    // The error lines joined, for failure messages.
    std::string Errors() const {
        std::string joined;
        for (const std::string& line : errors_) joined += line + "\n";
        return joined;
    }

    // Shared by the machines this test loads, when set.
    std::shared_ptr<SyntaxCache> syntaxCache_;
    std::unique_ptr<Machine> machine_;
    std::vector<std::string> errors_;
    std::vector<std::string> infos_;
};

}  // namespace ScriptVM::Testing
