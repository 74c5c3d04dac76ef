#include "platform/engine/stack_frame.h"

namespace Engine {
namespace {

// The code of an argument whose value the frame carries beside its code.
constexpr uint8_t kArgumentValue = 0x01;

}  // namespace

StackFrame::StackFrame(IScriptable* context, std::span<const ScriptArgument> arguments)
    : context(context), bytes_(arguments.size(), kArgumentValue), arguments_(arguments) {
    bytes_.push_back(kEndOfArguments);
    code = bytes_.data();
}

void StackFrame::ReadArgument(void* out) {
    if (*code != kArgumentValue || next_ >= arguments_.size()) return;
    const ScriptArgument& argument = arguments_[next_++];
    argument.type->Assign(out, argument.value);
    ++code;
}

void StackFrame::SkipEndOfArguments() {
    if (*code == kEndOfArguments) ++code;
}

}  // namespace Engine
