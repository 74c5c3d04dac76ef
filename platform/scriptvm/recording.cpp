/*
 * Stands in for natives without an engine body: it takes a call's arguments off the frame, keeps
 * them as JSON with the engine time, then writes the programmed answer into the result. Handler is
 * static, so it reaches the living recorder through a global pointer, and the member through the
 * function that Register stored. The one mutex covers the recorder's tables but is free again
 * while the answer is converted and the listener runs.
 */
#include "platform/scriptvm/recording.h"

#include <atomic>

#include "platform/engine/engine_time.h"
#include "platform/engine/handle.h"
#include "platform/engine/handle_type.h"
#include "platform/engine/memory.h"
#include "platform/engine/stack_frame.h"
#include "platform/scriptvm/value_json.h"

namespace ScriptVM {
namespace {

// The recorder of the machine that lives now (one machine at a time).
std::atomic<Recorder*> activeRecorder{nullptr};

// An argument read from the frame into its own memory.
class ArgumentValue {
public:
    explicit ArgumentValue(Engine::IType* type)
        : type_(type), memory_(Engine::AllocateTypeObject(type->Size(), type->Alignment())) {
        type_->Construct(memory_);
    }
    ~ArgumentValue() {
        type_->Destruct(memory_);
        Engine::FreeTypeObject(memory_);
    }
    void* Get() const { return memory_; }

private:
    Engine::IType* type_;
    void* memory_;
};

}  // namespace

Recorder::Recorder() { activeRecorder.store(this); }

Recorder::~Recorder() {
    Recorder* self = this;
    // Clears the pointer only while it still names this recorder, so one made later stays active.
    activeRecorder.compare_exchange_strong(self, nullptr);
}

void Recorder::Program(const std::string& member, ScriptVM::Answer answer) {
    std::lock_guard lock(mutex_);
    answers_[member] = std::move(answer);
    // A new answer starts its sequence from the first value again.
    answered_[member] = 0;
}

void Recorder::Allow(const std::string& member) {
    std::lock_guard lock(mutex_);
    allowed_.insert(member);
}

void Recorder::OnNoEngineBody(std::function<void(const std::string& line)> listener) {
    std::lock_guard lock(mutex_);
    noEngineBody_ = std::move(listener);
}

std::vector<RecordedCall> Recorder::Calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

std::vector<RecordedCall> Recorder::CallsOf(const std::string& member) const {
    std::lock_guard lock(mutex_);
    std::vector<RecordedCall> found;
    for (const RecordedCall& call : calls_) {
        if (call.member == member) found.push_back(call);
    }
    return found;
}

void Recorder::Clear() {
    std::lock_guard lock(mutex_);
    calls_.clear();
}

void Recorder::Register(Engine::Function* function, std::string member, bool gameApi) {
    std::lock_guard lock(mutex_);
    members_[function] = {std::move(member), gameApi};
}

// The caller must hold mutex_. A sequence that has run out still counts as programmed, and a
// member is marked as heard even when no listener is set.
bool Recorder::FirstUnanswered(const Member& member) {
    if (!member.gameApi || answers_.contains(member.name) || allowed_.contains(member.name)) return false;
    return heard_.insert(member.name).second;
}

void Recorder::Handler(Engine::IScriptable*, Engine::StackFrame* frame, void* result, Engine::IType* resultType) {
    Recorder* recorder = activeRecorder.load();
    std::vector<std::unique_ptr<ArgumentValue>> values;
    nlohmann::json arguments = nlohmann::json::array();
    if (frame->function) {
        for (const Engine::Parameter& param : frame->function->Params()) {
            values.push_back(std::make_unique<ArgumentValue>(param.type));
            frame->ReadArgument(values.back()->Get());
            arguments.push_back(ValueToJson(param.type, values.back()->Get()));
        }
    }
    // The arguments and their end are read before the recorder is checked, so that the frame moves
    // past the call either way.
    frame->SkipEndOfArguments();
    if (!recorder) return;
    std::string member;
    std::function<void(const std::string&)> tell;
    {
        std::lock_guard lock(recorder->mutex_);
        auto found = recorder->members_.find(frame->function);
        if (found == recorder->members_.end()) return;
        member = found->second.name;
        Engine::EngineTime now = Engine::CurrentEngineTime();
        recorder->calls_.push_back({member, std::move(arguments), now.frame, now.Seconds()});
        if (recorder->FirstUnanswered(found->second)) tell = recorder->noEngineBody_;
    }
    // WriteAnswer takes mutex_ itself, and a std::mutex cannot be locked twice by one thread, so
    // this stands outside the block above.
    if (result && resultType) recorder->WriteAnswer(member, result, resultType);
    // Outside the lock: a listener may read the recorder.
    if (tell) tell(NoEngineBodyLine(member));
}

// Each early return leaves the result as it was, which is how the default comes to be answered.
void Recorder::WriteAnswer(const std::string& member, void* result, Engine::IType* resultType) {
    ScriptVM::Answer answer;
    size_t index = 0;
    {
        std::lock_guard lock(mutex_);
        auto found = answers_.find(member);
        if (found == answers_.end()) return;
        answer = found->second;
        // For a sequence of 1 and 2 the first calls take index 0 and 1; the third gets 2, which is
        // past the end.
        index = answered_[member]++;
    }
    if (answer.kind == Answer::Kind::Object) {
        // Only a strong handle can take the fresh object, and the cast to HandleType below relies
        // on this check.
        if (resultType->Kind() != Engine::TypeKind::Handle) return;
        Engine::IScriptable* object = static_cast<Engine::HandleType*>(resultType)->Inner()->CreateInstance();
        if (object) *static_cast<Engine::Handle<Engine::IScriptable>*>(result) = Engine::Handle<Engine::IScriptable>(object);
        return;
    }
    if (answer.kind == Answer::Kind::Sequence && index >= answer.values.size()) return;
    const nlohmann::json& value = answer.kind == Answer::Kind::Sequence ? answer.values[index] : answer.values[0];
    JsonToValue(resultType, value, result);
}

std::string NoEngineBodyLine(const std::string& member) { return member + " has no engine body here: answered its default"; }

}  // namespace ScriptVM
