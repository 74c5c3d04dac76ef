#pragma once
// A script call frame as a native handler sees it. The frame's code holds one argument
// expression per argument and then the end-of-arguments marker 0x26. A handler evaluates its
// arguments one step at a time, each into a local of the parameter's type, then steps over the
// marker. It may peek at the next code byte to see whether an optional argument follows.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/engine/type.h"

namespace Engine {

class Function;
class IScriptable;

inline constexpr uint8_t kEndOfArguments = 0x26;

// One typed value: a pointer to a value of `type`.
struct ScriptArgument {
    IType* type;
    void* value;
};

class StackFrame {
public:
    StackFrame(IScriptable* context, std::span<const ScriptArgument> arguments);
    // The code points into the frame: a frame stays where it was made.
    StackFrame(const StackFrame&) = delete;
    StackFrame& operator=(const StackFrame&) = delete;

    // The next code byte; kEndOfArguments after the last argument.
    uint8_t NextCode() const { return *code; }

    // Evaluates the next argument into `out`, a value of that argument's type, and steps past it.
    // At the end marker nothing is written.
    void ReadArgument(void* out);
    // The storage an out parameter's argument names, which the handler writes; steps past it.
    // Null at the end marker.
    void* ReadOutArgument();

    // Steps over the end-of-arguments marker.
    void SkipEndOfArguments();

    IScriptable* context;
    const uint8_t* code;
    // The function being called (one handler may serve many functions).
    const Function* function = nullptr;

private:
    // The code of calls with few arguments (nearly all) lives in the frame itself: a call by name
    // then allocates nothing for it.
    static constexpr size_t kInlineCode = 16;
    std::array<uint8_t, kInlineCode> inlineBytes_;
    std::vector<uint8_t> bytes_;
    std::span<const ScriptArgument> arguments_;
    size_t next_ = 0;
};

}  // namespace Engine
