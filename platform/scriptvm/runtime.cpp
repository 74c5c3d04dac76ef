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

void ResetValue(const Ty* type, void* value) {
    if (type->IsPrimitive()) {
        std::memset(value, 0, type->kind == TyKind::Enum ? type->engine->Size() : PrimitiveSize(type->kind));
        return;
    }
    type->engine->Destruct(value);
    type->engine->Construct(value);
}

void CopyValue(const Ty* type, void* target, const void* source) {
    if (type->IsPrimitive()) {
        std::memcpy(target, source, type->kind == TyKind::Enum ? type->engine->Size() : PrimitiveSize(type->kind));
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

void LayOutFrame(Code& code) {
    uint32_t offset = 0;
    uint32_t alignment = 8;
    code.nonPlainSlots.clear();
    for (size_t i = 0; i < code.slots.size(); ++i) {
        Slot& slot = code.slots[i];
        // Primitive slots take 8 bytes, so that an 8-byte buffer's worth may be written there.
        bool eightBytes = slot.type->IsPrimitive() || slot.indirect;
        uint32_t size = eightBytes ? 8 : static_cast<uint32_t>(slot.type->engine->Size());
        uint32_t align = eightBytes ? 8 : static_cast<uint32_t>(slot.type->engine->Alignment());
        offset = (offset + align - 1) / align * align;
        slot.offset = offset;
        offset += std::max<uint32_t>(size, 1);
        alignment = std::max(alignment, align);
        if (!slot.indirect && !slot.type->IsPlain()) code.nonPlainSlots.push_back(static_cast<uint32_t>(i));
    }
    code.frameSize = (offset + alignment - 1) / alignment * alignment;
    code.frameAlignment = alignment;
}

char* FrameStack::Push(size_t size, size_t alignment) {
    size = std::max<size_t>(size, 1);
    for (;;) {
        if (current_ < blocks_.size()) {
            Block& block = blocks_[current_];
            size_t start = (block.used + alignment - 1) / alignment * alignment;
            if (start + size <= block.size) {
                marks_.emplace_back(current_, block.used);
                block.used = start + size;
                char* memory = block.memory.get() + start;
                std::memset(memory, 0, size);
                return memory;
            }
            if (current_ + 1 < blocks_.size()) {
                ++current_;
                blocks_[current_].used = 0;
                continue;
            }
        }
        size_t blockSize = std::max(kBlockSize, size + alignment);
        // new[] of char aligns to the platform's largest fundamental alignment.
        blocks_.push_back({std::unique_ptr<char[]>(new char[blockSize]), blockSize, 0});
        current_ = blocks_.size() - 1;
    }
}

void FrameStack::Pop(char*) {
    auto [block, used] = marks_.back();
    marks_.pop_back();
    // Blocks past `block` were entered after it filled up; their frames are all gone now.
    current_ = block;
    blocks_[block].used = used;
}

void Runtime::Fail(Reds::Position position, std::string text) {
    RuntimeError error{position, std::move(text), {}, ""};
    if (frame) error.path = frame->function->file ? frame->function->file->path : "";
    Reds::Position at = position;
    for (const Frame* f = frame; f; f = f->caller) {
        error.stack.push_back(Where(*f, at));
        if (f->caller) at = f->caller->position;
    }
    throw error;
}

Frame* Runtime::Enter(const FunctionInfo& function, Engine::IScriptable* self, void* result, Frame& storage) {
    if (depth >= kMaxDepth) Fail(frame ? frame->position : Reds::Position{}, "call depth over 1000");
    const Code& code = *function.code;
    storage.base = stack.Push(code.frameSize, code.frameAlignment);
    storage.self = self;
    storage.result = result;
    storage.function = &function;
    storage.position = function.decl ? function.decl->position : Reds::Position{};
    storage.caller = frame;
    for (uint32_t index : code.nonPlainSlots) {
        const Slot& slot = code.slots[index];
        slot.type->engine->Construct(storage.base + slot.offset);
    }
    ++depth;
    return &storage;
}

void Runtime::Leave(Frame& callee, Frame* caller) {
    const Code& code = *callee.function->code;
    for (uint32_t index : code.nonPlainSlots) {
        const Slot& slot = code.slots[index];
        slot.type->engine->Destruct(callee.base + slot.offset);
    }
    stack.Pop(callee.base);
    --depth;
    frame = caller;
}

void Runtime::Run(Frame& callee) {
    frame = &callee;
    if (callee.result && callee.function->result->kind != TyKind::Void) ResetValue(callee.function->result, callee.result);
    BlockNode::RunAll(*this, callee.function->code->body);
}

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
