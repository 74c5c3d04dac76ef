/*
 * Handlers see each argument as one code byte, while its value waits in a separate list; the code
 * pointer and the list index move together, so reads past the last argument change nothing.
 */
#include "platform/engine/stack_frame.h"

#include <algorithm>

namespace Engine {
namespace {

// The code of an argument whose value the frame carries beside its code.
constexpr uint8_t kArgumentValue = 0x01;

}  // namespace

StackFrame::StackFrame(IScriptable* context, std::span<const ScriptArgument> arguments)
    : context(context), arguments_(arguments) {
    uint8_t* bytes = inlineBytes_.data();
    // The end marker needs a byte too: 15 arguments just fill the 16 inline bytes, while 16 need
    // the vector.
    if (arguments.size() >= kInlineCode) {
        bytes_.resize(arguments.size() + 1);
        bytes = bytes_.data();
    }
    std::fill_n(bytes, arguments.size(), kArgumentValue);
    bytes[arguments.size()] = kEndOfArguments;
    code = bytes;
}

void StackFrame::ReadArgument(void* out) {
    if (*code != kArgumentValue || next_ >= arguments_.size()) return;
    const ScriptArgument& argument = arguments_[next_++];
    argument.type->Assign(out, argument.value);
    ++code;
}

void* StackFrame::ReadOutArgument() {
    if (*code != kArgumentValue || next_ >= arguments_.size()) return nullptr;
    ++code;
    return arguments_[next_++].value;
}

void StackFrame::SkipEndOfArguments() {
    if (*code == kEndOfArguments) ++code;
}

}  // namespace Engine
