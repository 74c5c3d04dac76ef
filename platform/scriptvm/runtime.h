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
#include <utility>
#include <vector>

#include "platform/engine/scriptable.h"
#include "platform/scriptvm/program.h"

namespace ScriptVM {

class ExprNode;
class StmtNode;
class Runtime;
class Machine;

using ExprPtr = std::unique_ptr<ExprNode>;
using StmtPtr = std::unique_ptr<StmtNode>;

inline constexpr int kMaxDepth = 1000;
inline constexpr uint64_t kMaxSteps = 100'000'000;

// Writes a primitive value's bytes (1, 2, 4 or 8 of them).
inline void StoreBits(void* out, uint64_t bits, size_t bytes) {
    switch (bytes) {
        case 1: __builtin_memcpy(out, &bits, 1); return;
        case 2: __builtin_memcpy(out, &bits, 2); return;
        case 4: __builtin_memcpy(out, &bits, 4); return;
        default: __builtin_memcpy(out, &bits, 8); return;
    }
}

// Runs statements in order until one does not go on (a body, a block, a branch).
enum class Flow : uint8_t { Next, Break, Continue, Return };
Flow RunStatements(Runtime& rt, const std::vector<StmtPtr>& body);

// A value's place in a frame. A primitive slot (8 bytes, the low ones its value) and an out
// parameter's (the address of the caller's storage of `type`) lie at the frame's start, so that
// their offsets are known as soon as they are made; the others follow, laid out once their
// types exist.
struct Slot {
    const Ty* type;
    bool indirect = false;
    uint32_t offset = 0;

    bool EightBytes() const { return indirect || type->IsPrimitive(); }
};

// A compiled body.
struct Code {
    std::deque<Slot> slots;  // the parameters first, in order; nodes keep pointers to them
    size_t parameters = 0;
    uint32_t eightByteSlots = 0;
    std::vector<StmtPtr> body;
    uint32_t frameSize = 0;
    uint32_t frameAlignment = 8;
    // The slots that need making and ending, with their types.
    std::vector<std::pair<uint32_t, const Engine::IType*>> nonPlainSlots;
    std::vector<uint32_t> parameterOffsets;  // the parameters' slots, for calls
    ~Code();
};

// Lays out a body's frame; the slots' engine types must exist.
void LayOutFrame(Code& code);

// Memory for frames: a stack of blocks, popped in reverse order of pushing. A push's memory is
// zeroed; what the stack looked like before it is the push's mark, which its pop takes back.
class FrameStack {
public:
    struct Mark {
        size_t block;
        uintptr_t top;
    };

    FrameStack();
    char* Push(size_t size, size_t alignment, Mark& mark) {
        uintptr_t start = (top_ + alignment - 1) & ~(alignment - 1);
        if (start + size > limit_) return PushIntoNextBlock(size, alignment, mark);
        mark = {current_, top_};
        top_ = start + size;
        char* memory = reinterpret_cast<char*>(start);
        Zero(memory, size);
        return memory;
    }
    void Pop(const Mark& mark) {
        // Blocks past the mark's were entered after it filled up; their frames are all gone now.
        if (mark.block != current_) Enter(mark.block);
        top_ = mark.top;
    }

private:
    struct Block {
        std::unique_ptr<char[]> memory;
        size_t size;
    };
    char* PushIntoNextBlock(size_t size, size_t alignment, Mark& mark);
    void Enter(size_t block) {
        current_ = block;
        top_ = reinterpret_cast<uintptr_t>(blocks_[block].memory.get());
        limit_ = top_ + blocks_[block].size;
    }
    // Most frames are a few 8-byte slots: zeroed in place rather than by a call.
    static void Zero(char* memory, size_t size) {
        if (size > 32) {
            __builtin_memset(memory, 0, size);
            return;
        }
        uint64_t zero = 0;
        for (size_t at = 0; at + 8 <= size; at += 8) __builtin_memcpy(memory + at, &zero, 8);
        for (size_t at = size & ~size_t{7}; at < size; ++at) memory[at] = 0;
    }

    std::vector<Block> blocks_;
    size_t current_ = 0;
    uintptr_t top_ = 0;    // the first free byte of the current block
    uintptr_t limit_ = 0;  // the end of the current block
};

// A running call's state; entering the function sets every member.
struct Frame {
    char* base;
    FrameStack::Mark mark;
    Engine::IScriptable* self;
    void* result;  // where `return` puts its value; of the function's result type
    const FunctionInfo* function;
    Reds::Position position;  // of the statement running now
    Frame* caller;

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

class Runtime {
public:
    explicit Runtime(Machine& machine) : machine(machine) {}

    [[noreturn]] void Fail(Reds::Position position, std::string text);
    void Step(Reds::Position position) {
        if (++steps > stepLimit) [[unlikely]] FailSteps(position);
    }
    [[noreturn]] void FailSteps(Reds::Position position);

    // Runs a script function. `fill` writes the arguments into the new frame's parameter slots
    // (the caller's frame is still the current one while it runs); `result` receives the
    // result, of the function's result type (null for none).
    template <class Fill>
    void Invoke(const FunctionInfo& function, Engine::IScriptable* self, void* result, Fill&& fill);

    Machine& machine;
    Frame* frame = nullptr;
    char* base = nullptr;  // the running frame's slots
    uint64_t steps = 0;
    uint64_t stepLimit = kMaxSteps;
    int depth = 0;
    FrameStack stack;
    std::mt19937_64 random{0};

private:
    // Entering and leaving are on every call's path, so they are inline.
    [[gnu::always_inline]] Frame* Enter(const FunctionInfo& function, Engine::IScriptable* self, void* result, Frame& storage) {
        if (depth >= kMaxDepth) [[unlikely]] FailDepth();
        const Code& code = *function.code;
        storage.base = stack.Push(code.frameSize, code.frameAlignment, storage.mark);
        storage.self = self;
        storage.result = result;
        storage.function = &function;
        storage.position = {};
        storage.caller = frame;
        for (auto [offset, type] : code.nonPlainSlots) type->Construct(storage.base + offset);
        ++depth;
        return &storage;
    }
    [[gnu::always_inline]] void Leave(Frame& callee, Frame* caller) {
        for (auto [offset, type] : callee.function->code->nonPlainSlots) type->Destruct(callee.base + offset);
        stack.Pop(callee.mark);
        --depth;
        frame = caller;
        base = caller ? caller->base : nullptr;
    }
    // A function with a result returns on every path (a load error otherwise), so the result's
    // storage needs no reset here.
    [[gnu::always_inline]] void Run(Frame& callee) {
        frame = &callee;
        base = callee.base;
        RunStatements(*this, callee.function->code->body);
    }
    [[noreturn]] void FailDepth();
};

// Value helpers over a compiler type whose engine type exists.
// The size of a primitive type's values (an enumeration's too, before its engine type exists).
size_t ValueBytes(const Ty* type);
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
