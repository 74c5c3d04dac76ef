/*
 * Carries out script calls along two paths. A function whose machineCode is set runs in a new
 * frame through Runtime::Invoke, with its arguments written into that frame's parameter slots; any
 * other function has its arguments gathered in C++ arrays and handed to the engine's executor by
 * CallFunction. PassesOf settles how each argument travels when a node is built, and PassArguments
 * follows that choice on each call. Receivers are evaluated before arguments.
 */
#include "platform/scriptvm/call_nodes.h"

#include "platform/engine/script_call.h"
#include "platform/scriptvm/expr_nodes.h"
#include "platform/scriptvm/machine.h"

namespace ScriptVM {
namespace {

// The callee must have compiled code, and `index` must lie within its parameterOffsets.
void* ParameterSlot(const Frame& callee, size_t index) {
    return callee.SlotAt(callee.function->code->parameterOffsets[index]);
}

Engine::IScriptable* Receiver(Runtime& rt, const ExprNode* receiver, const Slot* temp, Reds::Position position,
                              const std::string& name) {
    if (!receiver) return rt.frame->self;
    return ObjectOf(rt, *receiver, temp, position, "call of", name);
}

// Evaluates each argument into the callee's parameter slot (the caller's frame still runs).
[[gnu::always_inline]] inline void PassArguments(Runtime& rt, const Frame& callee, const std::vector<ExprPtr>& arguments, const std::vector<Pass>& passes) {
    const uint32_t* offsets = callee.function->code->parameterOffsets.data();
    for (size_t i = 0; i < arguments.size(); ++i) {
        void* slot = callee.base + offsets[i];
        switch (passes[i]) {
            case Pass::Bits: {
                uint64_t bits = arguments[i]->Bits(rt);
                __builtin_memcpy(slot, &bits, sizeof bits);  // a primitive's slot holds 8 bytes
                break;
            }
            // The slot receives an address, not a value, so what the callee writes through it
            // lands in the caller's storage.
            case Pass::Storage: *static_cast<void**>(slot) = arguments[i]->Place(rt); break;
            case Pass::Value: arguments[i]->Eval(rt, slot); break;
        }
    }
}

}  // namespace

// `out` is tested before the type: an out Int32 must travel as Storage, since Bits would give the
// callee a number where it expects an address.
std::vector<Pass> PassesOf(const FunctionInfo& function) {
    std::vector<Pass> passes;
    for (const ParamInfo& param : function.params) {
        passes.push_back(param.out ? Pass::Storage : param.type->IsPrimitive() ? Pass::Bits : Pass::Value);
    }
    return passes;
}

void CallFunction(Runtime& rt, Engine::Function* function, Engine::IScriptable* self, void* const* arguments,
                  const std::vector<ParamInfo>& params, const Ty* resultType, void* out, Reds::Position position) {
    if (function->machineCode) {
        const auto& callee = *static_cast<const FunctionInfo*>(function->machineCode);
        rt.Invoke(callee, self, out, [&](Frame& frame) {
            for (size_t i = 0; i < params.size(); ++i) StoreArgument(params[i], ParameterSlot(frame, i), arguments[i]);
        });
        return;
    }
    // The array has a fixed size, so `params` may hold at most kMaxArguments entries.
    Engine::ScriptArgument given[kMaxArguments];
    for (size_t i = 0; i < params.size(); ++i) given[i] = {params[i].type->engine, arguments[i]};
    // Recorded before the executor runs, so a call that the executor refuses has been recorded
    // too.
    rt.machine.RecordEngineCall(*function, self, given, static_cast<uint32_t>(params.size()));
    Engine::ScriptArgument result{resultType->engine, out};
    bool wantsResult = resultType->kind != TyKind::Void;
    rt.frame->position = position;
    if (!Engine::ExecuteFunction(function, self, given, static_cast<uint32_t>(params.size()), wantsResult ? &result : nullptr)) {
        rt.Fail(position, "the call of " + function->FullName() + " does not fit its function");
    }
}

ScriptCallNode::ScriptCallNode(const Ty* type, Reds::Position position, const FunctionInfo* function, ExprPtr receiver,
                               const Slot* receiverTemp, std::vector<ExprPtr> arguments)
    : ExprNode(type, position), function_(function), receiver_(std::move(receiver)), receiverTemp_(receiverTemp),
      arguments_(std::move(arguments)), passes_(PassesOf(*function)) {}

// Both ways to a call's value share one body, inlined into each.
[[gnu::always_inline]] inline void ScriptCallNode::Call(Runtime& rt, void* out) const {
    Engine::IScriptable* self = nullptr;
    if (function_->kind == FunctionKind::Member) self = Receiver(rt, receiver_.get(), receiverTemp_, position, function_->name);
    // Set after the receiver is evaluated, because a call inside the receiver expression writes
    // its own position to this same frame.
    rt.frame->position = position;
    rt.Invoke(*function_, self, out, [&](Frame& callee) { PassArguments(rt, callee, arguments_, passes_); });
}

void ScriptCallNode::Eval(Runtime& rt, void* out) const { Call(rt, out); }

uint64_t ScriptCallNode::Bits(Runtime& rt) const {
    // Starts at zero so that the upper bytes are defined when the call writes fewer than 8, as for
    // a Bool. The result's type must fit in 8 bytes.
    uint64_t bits = 0;
    Call(rt, &bits);
    return bits;
}


void FunctionCallNode::Eval(Runtime& rt, void* out) const {
    uint64_t buffers[kMaxArguments];
    void* pointers[kMaxArguments];
    arguments_.Evaluate(rt, buffers, pointers);
    // Chosen after the arguments have run, so the call sees the engine function or `previous` as
    // it stands at that moment.
    Engine::Function* target = target_ == Target::Wrapped ? function_->previous : function_->engine;
    if (!target) rt.Fail(position, function_->DisplayName() + " has nothing to call");
    CallFunction(rt, target, withSelf_ ? rt.frame->self : nullptr, pointers, function_->params, function_->result, out, position);
}

// Keeps one lookup, valid for one class at one machine generation. Calls on classes A, A, B, A
// search three times: the second A hits, and B evicts A. A new generation forces a search even for
// the same class, so a stale function is not called. A failed search leaves the cached entry as it
// was.
Engine::Function* MethodCallNode::Find(Runtime& rt, Engine::IScriptable* object) const {
    const Engine::Class* type = lookupClass_ ? lookupClass_->engine : object->GetType();
    uint64_t generation = rt.machine.Generation();
    if (type == cachedClass_ && generation == cachedGeneration_) return cachedFunction_;
    Engine::Function* function = Engine::FindMethod(type, name_);
    if (!function) rt.Fail(position, type->Name() + " has no method " + method_->name);
    cachedClass_ = type;
    cachedFunction_ = function;
    cachedGeneration_ = generation;
    return function;
}

void MethodCallNode::Eval(Runtime& rt, void* out) const {
    Engine::IScriptable* object = Receiver(rt, receiver_.get(), receiverTemp_, position, method_->name);
    // The receiver's temporary keeps the object alive while the call runs.
    Engine::Function* function = Find(rt, object);
    if (function->machineCode) {
        rt.frame->position = position;
        // This may be an override of method_. The slot offsets come from the override, but passes_
        // was built from method_, so both must agree on the number of parameters and on how each
        // is passed.
        const auto& callee = *static_cast<const FunctionInfo*>(function->machineCode);
        rt.Invoke(callee, object, out, [&](Frame& frame) { PassArguments(rt, frame, arguments_.values, passes_); });
        return;
    }
    uint64_t buffers[kMaxArguments];
    void* pointers[kMaxArguments];
    arguments_.Evaluate(rt, buffers, pointers);
    CallFunction(rt, function, object, pointers, method_->params, method_->result, out, position);
}

}  // namespace ScriptVM
