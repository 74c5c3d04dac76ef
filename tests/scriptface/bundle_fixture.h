#pragma once
// The bundle's scripts in the script machine, in this process. The plug-in is not loaded: its
// network game system is a stand-in class under the registered name whose option reader answers
// the test's knobs (else the caller's fallback), and every other native of the plug-in records
// and answers what a test programs. Small test scripts wrap the seams and note ("Note") what
// reaches them. The engine's clock drives the timers. Strict: a call of a game native without an
// engine body that the test neither programmed nor allowed fails the test.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/handle.h"
#include "platform/engine/script_arguments.h"
#include "platform/engine/script_call.h"
#include "platform/engine/value_types.h"
#include "platform/scriptvm/machine.h"

namespace ScriptFace {

class BundleScripts : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Loads the bundle's scripts with the test scripts (tests/scriptface/probes); `active` is
    // the plug-in's switch, read when the systems attach.
    void Load(bool active = true);

    ScriptVM::Recorder& Recording() { return machine_->Recording(); }
    void Program(const std::string& member, ScriptVM::Answer answer) { Recording().Program(member, std::move(answer)); }
    // The game native may answer its default, as the test expects.
    void Allow(const std::string& member) { Recording().Allow(member); }
    std::vector<ScriptVM::RecordedCall> CallsOf(const std::string& member) { return Recording().CallsOf(member); }
    // The first argument of each call of the member.
    std::vector<nlohmann::json> FirstArguments(const std::string& member);
    // What the test scripts noted, in order.
    std::vector<std::string> Notes();
    // The recorded calls of members beginning with `prefix`, as "Member[arguments]" with numbers
    // to four decimals.
    std::vector<std::string> CallsBeginning(const std::string& prefix);
    std::string Errors() const;
    // The arguments of each call the scripts made of the engine's (or the plug-in's) native
    // `function`, as the stand-in game writes them with --engine-calls.
    std::vector<nlohmann::json> EngineCallsOf(const std::string& function) const;
    void ClearEngineCalls() { engineCalls_.clear(); }

    // Calls a method of the network game system by name, as the plug-in does.
    template <class Result, class... Values>
    Result CallNet(const std::string& method, Values... values) {
        return CallMethod<Result>(network_, method, values...);
    }
    template <class... Values>
    void CallNetVoid(const std::string& method, Values... values) {
        CallMethodVoid(network_, method, values...);
    }
    // A global script function of the test scripts, by its full name.
    template <class Result, class... Values>
    Result CallGlobal(const std::string& name, Values... values) {
        Result result{};
        Engine::ScriptArgument arguments[] = {Engine::Arg(values)..., {}};
        Engine::ScriptArgument out = Engine::Arg(result);
        EXPECT_TRUE(Engine::CallGlobal(&Engine::ExecuteFunction, Engine::CName(name), &out,
                                       std::span<const Engine::ScriptArgument>(arguments, sizeof...(Values))))
            << name;
        return result;
    }
    template <class... Values>
    void CallGlobalVoid(const std::string& name, Values... values) {
        Engine::ScriptArgument arguments[] = {Engine::Arg(values)..., {}};
        EXPECT_TRUE(Engine::CallGlobal(&Engine::ExecuteFunction, Engine::CName(name), nullptr,
                                       std::span<const Engine::ScriptArgument>(arguments, sizeof...(Values))))
            << name;
    }
    // A static function of a script class, by the class's full name.
    template <class Result, class... Values>
    Result CallStatic(const std::string& className, const std::string& name, Values... values) {
        Result result{};
        Engine::ScriptArgument arguments[] = {Engine::Arg(values)..., {}};
        Engine::ScriptArgument out = Engine::Arg(result);
        EXPECT_TRUE(Engine::CallStatic(&Engine::ExecuteFunction, Engine::CName(className), Engine::CName(name), &out,
                                       std::span<const Engine::ScriptArgument>(arguments, sizeof...(Values))))
            << className << "." << name;
        return result;
    }
    template <class... Values>
    void CallStaticVoid(const std::string& className, const std::string& name, Values... values) {
        Engine::ScriptArgument arguments[] = {Engine::Arg(values)..., {}};
        EXPECT_TRUE(Engine::CallStatic(&Engine::ExecuteFunction, Engine::CName(className), Engine::CName(name), nullptr,
                                       std::span<const Engine::ScriptArgument>(arguments, sizeof...(Values))))
            << className << "." << name;
    }
    // A method of a script object, by name.
    template <class Result, class... Values>
    Result CallMethod(const Engine::Handle<Engine::IScriptable>& object, const std::string& method, Values... values) {
        Result result{};
        Engine::ScriptArgument arguments[] = {Engine::Arg(values)..., {}};
        Engine::ScriptArgument out = Engine::Arg(result);
        EXPECT_TRUE(Engine::CallMethod(&Engine::ExecuteFunction, object.Get(), Engine::CName(method), &out,
                                       std::span<const Engine::ScriptArgument>(arguments, sizeof...(Values))))
            << method;
        return result;
    }
    template <class... Values>
    void CallMethodVoid(const Engine::Handle<Engine::IScriptable>& object, const std::string& method, Values... values) {
        Engine::ScriptArgument arguments[] = {Engine::Arg(values)..., {}};
        EXPECT_TRUE(Engine::CallMethod(&Engine::ExecuteFunction, object.Get(), Engine::CName(method), nullptr,
                                       std::span<const Engine::ScriptArgument>(arguments, sizeof...(Values))))
            << method;
    }

    // Frames of the engine's clock.
    void RunFrames(int count, double dt);
    // A knob of the plug-in's options; absent knobs answer the caller's fallback.
    void SetKnob(const std::string& key, float value);
    // The game instance loses its system of that engine class, as a game without it.
    void RemoveGameSystem(const char* engineClass);
    // Whether GameInstance.GetNetworkGameSystem finds the plug-in's system.
    void SetNetworkPresent(bool present);

    // Folders of a suite's own test scripts, loaded beside the probes when set before Load.
    std::vector<std::string> moreProbes_;
    // Seams that the probes replace but the suite loads for real (as "World/Interiors.reds"), each
    // without the probe of the same file name; set before Load.
    std::vector<std::string> realSeams_;
    Engine::Handle<Engine::IScriptable> network_;
    std::unique_ptr<ScriptVM::Machine> machine_;
    std::vector<std::string> errors_;
    std::vector<std::string> infos_;
    std::vector<nlohmann::json> engineCalls_;
};

}  // namespace ScriptFace
