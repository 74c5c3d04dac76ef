/*
 * Run-time support for interpreted calls: it sizes, resets and copies values, computes where a
 * body's slots lie, supplies frame memory when the current block is full, and turns failures into
 * errors with a call stack. A body must be laid out before its first call, because entering a
 * function reads the frame size and the list of slots to construct. Arguments are evaluated into
 * buffers, temporaries or the caller's own storage, from where `StoreArgument` can move them into
 * parameter slots.
 */
#include "platform/scriptvm/runtime.h"

#include <algorithm>
#include <cstring>

#include "platform/scriptvm/nodes.h"
#include "platform/scriptvm/stmt_nodes.h"

namespace ScriptVM {
namespace {

constexpr size_t kBlockSize = 256 * 1024;

std::string Where(const Frame& frame, Reds::Position position) {
    std::string file = frame.function->file ? frame.function->file->path : "?";
    return frame.function->DisplayName() + " at " + file + ":" + std::to_string(position.line) + ":" +
           std::to_string(position.column);
}

}  // namespace

// Defined here because destroying `body` needs the complete `StmtNode`, which the header only
// declares.
Code::~Code() = default;

size_t PrimitiveSize(TyKind kind) {
    switch (kind) {
        case TyKind::Bool:
        case TyKind::Int8:
        case TyKind::Uint8: return 1;
        case TyKind::Int16:
        case TyKind::Uint16: return 2;
        case TyKind::Int32:
        case TyKind::Uint32:
        case TyKind::Float: return 4;
        default: return 8;
    }
}

size_t ValueBytes(const Ty* type) {
    if (type->kind != TyKind::Enum) return PrimitiveSize(type->kind);
    if (type->engine) return type->engine->Size();
    return EnumBytes(*type->en);
}

// The value must already be constructed, since a non-primitive one is destructed first.
void ResetValue(const Ty* type, void* value) {
    if (type->IsPrimitive()) {
        std::memset(value, 0, ValueBytes(type));
        return;
    }
    type->engine->Destruct(value);
    type->engine->Construct(value);
}

void CopyValue(const Ty* type, void* target, const void* source) {
    if (type->IsPrimitive()) {
        std::memcpy(target, source, ValueBytes(type));
        return;
    }
    type->engine->Assign(target, source);
}

void StoreArgument(const ParamInfo& param, void* slot, void* argument) {
    if (param.out) {
        *static_cast<void**>(slot) = argument;
        return;
    }
    CopyValue(param.type, slot, argument);
}

// Eight-byte slots already have their offsets; the others follow them. With three of those, the
// rest starts at 24: a slot of 16 bytes aligned to 16 goes to 32, and the frame ends at 48.
void LayOutFrame(Code& code) {
    uint32_t offset = 8 * code.eightByteSlots;
    uint32_t alignment = 8;
    code.nonPlainSlots.clear();
    code.parameterOffsets.clear();
    for (size_t i = 0; i < code.slots.size(); ++i) {
        Slot& slot = code.slots[i];
        if (!slot.EightBytes()) {
            uint32_t align = static_cast<uint32_t>(slot.type->engine->Alignment());
            offset = (offset + align - 1) / align * align;
            slot.offset = offset;
            offset += std::max<uint32_t>(static_cast<uint32_t>(slot.type->engine->Size()), 1);
            alignment = std::max(alignment, align);
        }
        // An indirect slot holds only an address, so the frame must not construct or destruct what
        // it points to.
        if (!slot.indirect && !slot.type->IsPlain()) code.nonPlainSlots.emplace_back(slot.offset, slot.type->engine);
        if (i < code.parameters) code.parameterOffsets.push_back(slot.offset);
    }
    code.frameSize = (offset + alignment - 1) / alignment * alignment;
    code.frameAlignment = alignment;
}

FrameStack::FrameStack() {
    // new[] of char aligns to the platform's largest fundamental alignment.
    blocks_.push_back({std::unique_ptr<char[]>(new char[kBlockSize]), kBlockSize});
    Enter(0);
}

char* FrameStack::PushIntoNextBlock(size_t size, size_t alignment, Mark& mark) {
    Mark before{current_, top_};
    // Blocks past the current one hold no frames; one too small for this frame is passed over.
    size_t next = current_ + 1;
    while (next < blocks_.size() && blocks_[next].size < size) ++next;
    if (next == blocks_.size()) {
        size_t blockSize = std::max(kBlockSize, size + alignment);
        // Growing the vector moves only the owning pointers, so frames in earlier blocks keep
        // their addresses.
        blocks_.push_back({std::unique_ptr<char[]>(new char[blockSize]), blockSize});
    }
    Enter(next);
    mark = before;
    char* memory = reinterpret_cast<char*>(top_);
    top_ += size;
    std::memset(memory, 0, size);
    return memory;
}

void Runtime::FailSteps(Reds::Position position) { Fail(position, "over " + std::to_string(stepLimit) + " steps in one entry"); }

void Runtime::Fail(Reds::Position position, std::string text) {
    RuntimeError error{position, std::move(text), {}, ""};
    if (frame) error.path = frame->function->file ? frame->function->file->path : "";
    Reds::Position at = position;
    for (const Frame* f = frame; f; f = f->caller) {
        error.stack.push_back(Where(*f, at));
        // The innermost line shows the failing position; each outer one shows the statement its
        // frame was running when it made the call.
        if (f->caller) at = f->caller->position;
    }
    throw error;
}

// Runs before the new frame is pushed, so the error names the caller. The text repeats the value
// of `kMaxDepth` and must change with it.
void Runtime::FailDepth() { Fail(frame ? frame->position : Reds::Position{}, "call depth over 1000"); }


void Arguments::Evaluate(Runtime& rt, uint64_t* buffers, void** pointers) const {
    for (size_t i = 0; i < values.size(); ++i) {
        if (!out.empty() && out[i]) {
            pointers[i] = values[i]->Place(rt);
            continue;
        }
        pointers[i] = temps[i] ? TempOf(rt, temps[i]) : static_cast<void*>(&buffers[i]);
        values[i]->Eval(rt, pointers[i]);
    }
}

}  // namespace ScriptVM
