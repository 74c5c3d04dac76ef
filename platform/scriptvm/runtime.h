#pragma once
// The interpreter's run-time state: call frames on the machine's own frame stack, the step and
// depth limits, the random generator, and the runtime error that ends an entry. A frame holds
// the function's slots (parameters, locals and temporaries) in engine layout, so that values
// pass to natives and back without conversion.
#include <cstdint>
#include <deque>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/engine/scriptable.h"
#include "platform/scriptvm/program.h"

namespace ScriptVM {

class ExprNode;
class StmtNode;
class Machine;

using ExprPtr = std::unique_ptr<ExprNode>;
using StmtPtr = std::unique_ptr<StmtNode>;

inline constexpr int kMaxDepth = 1000;
inline constexpr uint64_t kMaxSteps = 100'000'000;

struct Slot {
    const Ty* type;
    uint32_t offset = 0;  // set when the program is committed
    // An out parameter: the slot holds the address of the caller's storage of `type`.
    bool indirect = false;
};

// A compiled body.
struct Code {
    std::deque<Slot> slots;  // the parameters first, in order; nodes keep pointers to them
    std::vector<StmtPtr> body;
    uint32_t frameSize = 0;
    uint32_t frameAlignment = 8;
    std::vector<uint32_t> nonPlainSlots;  // slots that need making and ending
    ~Code();
};

// Lays out a body's frame; the slots' engine types must exist.
void LayOutFrame(Code& code);

struct Frame {
    char* base = nullptr;
    Engine::IScriptable* self = nullptr;
    void* result = nullptr;  // where `return` puts its value; of the function's result type
    const FunctionInfo* function = nullptr;
    Reds::Position position;  // of the statement running now
    Frame* caller = nullptr;

    void* SlotAt(uint32_t offset) const { return base + offset; }
};

// Thrown by the interpreter; the entry catches it, logs it and ends with the result's default.
struct RuntimeError {
    Reds::Position position;
    std::string text;
    // The call stack at the throw, innermost first: "Function at FILE:LINE:COL".
    std::vector<std::string> stack;
    std::string path;  // the file of the innermost frame
};

// Memory for frames: a stack of blocks, popped in reverse order of pushing.
class FrameStack {
public:
    char* Push(size_t size, size_t alignment);
    void Pop(char* memory);

private:
    struct Block {
        std::unique_ptr<char[]> memory;
        size_t size;
        size_t used = 0;
    };
    std::vector<Block> blocks_;
    size_t current_ = 0;
    std::vector<std::pair<size_t, size_t>> marks_;  // block and its use before each push
};

class Runtime {
public:
    explicit Runtime(Machine& machine) : machine(machine) {}

    [[noreturn]] void Fail(Reds::Position position, std::string text);
    void Step(Reds::Position position) {
        if (++steps > stepLimit) Fail(position, "over " + std::to_string(stepLimit) + " steps in one entry");
    }

    // Runs a script function. `fill` writes the arguments into the new frame's parameter slots
    // (the caller's frame is still the current one while it runs); `result` receives the
    // result, of the function's result type (null for none).
    template <class Fill>
    void Invoke(const FunctionInfo& function, Engine::IScriptable* self, void* result, Fill&& fill);

    Machine& machine;
    Frame* frame = nullptr;
    uint64_t steps = 0;
    uint64_t stepLimit = kMaxSteps;
    int depth = 0;
    FrameStack stack;
    std::mt19937_64 random{0};

private:
    Frame* Enter(const FunctionInfo& function, Engine::IScriptable* self, void* result, Frame& storage);
    void Leave(Frame& callee, Frame* caller);
    void Run(Frame& callee);
};

// Value helpers over a compiler type whose engine type exists.
void ResetValue(const Ty* type, void* value);
void CopyValue(const Ty* type, void* target, const void* source);
// Puts an argument into its parameter's slot: a copy of the value, or for an out parameter the
// address of the caller's storage, which `argument` is then.
void StoreArgument(const ParamInfo& param, void* slot, void* argument);
size_t PrimitiveSize(TyKind kind);

template <class Fill>
void Runtime::Invoke(const FunctionInfo& function, Engine::IScriptable* self, void* result, Fill&& fill) {
    Frame* caller = frame;
    Frame storage;
    Frame* callee = Enter(function, self, result, storage);
    struct Guard {
        Runtime& runtime;
        Frame& callee;
        Frame* caller;
        ~Guard() { runtime.Leave(callee, caller); }
    } guard{*this, *callee, caller};
    fill(*callee);
    Run(*callee);
}

}  // namespace ScriptVM
