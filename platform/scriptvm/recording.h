#pragma once
// The recording engine: natives that the declarations name but the engine lacks. Each call is
// recorded with its arguments and answers its result's default, or what a test programmed for
// "Class.Member" (for a global, its name): a value, a sequence of values (then the default), or
// a fresh object of the result's class (for chains such as record lookups). The machine makes a
// recording member a native of the type system, so calls reach it through real call frames.
//
// A member of the game's API (declared by the declaration files) that answers its default
// without being programmed or allowed is a native the game has and this engine lacks: the
// listener hears of it once per member, at its first such call, with NoEngineBodyLine. The
// natives that the scripts declare for a plug-in that is not loaded are their users' seams and
// record silently.
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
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
    // The member may answer its default unheard.
    void Allow(const std::string& member);
    void OnNoEngineBody(std::function<void(const std::string& line)> listener);
    std::vector<RecordedCall> Calls() const;
    std::vector<RecordedCall> CallsOf(const std::string& member) const;
    void Clear();

    // The engine side: the function records as `member`; `gameApi` for a native of the
    // declaration files.
    void Register(Engine::Function* function, std::string member, bool gameApi);
    static void Handler(Engine::IScriptable* context, Engine::StackFrame* frame, void* result, Engine::IType* resultType);

private:
    struct Member {
        std::string name;
        bool gameApi = false;
    };

    void WriteAnswer(const std::string& member, void* result, Engine::IType* resultType);
    // Whether the call answers a game API member's default unheard of before (and now heard).
    bool FirstUnanswered(const Member& member);

    mutable std::mutex mutex_;
    std::map<const Engine::Function*, Member> members_;
    std::set<std::string> allowed_;
    std::set<std::string> heard_;
    std::function<void(const std::string& line)> noEngineBody_;
    std::map<std::string, ScriptVM::Answer> answers_;
    std::map<std::string, size_t> answered_;
    std::vector<RecordedCall> calls_;
};

// "Class.Member has no engine body here: answered its default".
std::string NoEngineBodyLine(const std::string& member);

}  // namespace ScriptVM
