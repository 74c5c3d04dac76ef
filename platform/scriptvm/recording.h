#pragma once
// The recording engine: natives that the declarations name but the engine lacks. Each call is
// recorded with its arguments and answers its result's default, or what a test programmed for
// "Class.Member" (for a global, its name): a value, a sequence of values (then the default), or
// a fresh object of the result's class (for chains such as record lookups). The machine makes a
// recording member a native of the type system, so calls reach it through real call frames.
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/function.h"

namespace ScriptVM {

struct Answer {
    enum class Kind : uint8_t { Value, Sequence, Object };
    Kind kind = Kind::Value;
    std::vector<nlohmann::json> values;

    static Answer Value(nlohmann::json value) { return {Kind::Value, {std::move(value)}}; }
    static Answer Sequence(std::vector<nlohmann::json> values) { return {Kind::Sequence, std::move(values)}; }
    static Answer Object() { return {Kind::Object, {}}; }
};

struct RecordedCall {
    std::string member;  // "Class.Member"
    nlohmann::json arguments;  // an array
    uint64_t frame = 0;
    double time = 0;
};

class Recorder {
public:
    Recorder();
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    void Program(const std::string& member, ScriptVM::Answer answer);
    std::vector<RecordedCall> Calls() const;
    std::vector<RecordedCall> CallsOf(const std::string& member) const;
    void Clear();

    // The engine side: the function records as `member`.
    void Register(Engine::Function* function, std::string member);
    static void Handler(Engine::IScriptable* context, Engine::StackFrame* frame, void* result, Engine::IType* resultType);

private:
    void WriteAnswer(const std::string& member, void* result, Engine::IType* resultType);

    mutable std::mutex mutex_;
    std::map<const Engine::Function*, std::string> members_;
    std::map<std::string, ScriptVM::Answer> answers_;
    std::map<std::string, size_t> answered_;
    std::vector<RecordedCall> calls_;
};

}  // namespace ScriptVM
