#pragma once
// Calls. A script function runs in a new frame of the interpreter; any other function (a
// native, a recording member, a C++ body) goes through the engine's executor with a real call
// frame. A method call finds its function by name on the object's own class at the time of the
// call, so overrides, wrappers and replacements take part.
#include <cstdint>

#include "platform/engine/function.h"
#include "platform/scriptvm/nodes.h"

namespace ScriptVM {

// Calls `function` with arguments already evaluated (pointers to values of the parameters'
// types; for an out parameter the caller's storage).
void CallFunction(Runtime& rt, Engine::Function* function, Engine::IScriptable* self, void* const* arguments,
                  const std::vector<ParamInfo>& params, const Ty* resultType, void* out, Reds::Position position);

// How an argument reaches a script body's parameter slot: a primitive's bits, a value copied,
// or an out argument's storage.
enum class Pass : uint8_t { Value, Bits, Storage };
std::vector<Pass> PassesOf(const FunctionInfo& function);

// A script function called directly: statics, globals and `super` calls to script bodies.
// Each argument goes straight into the callee's parameter slot.
class ScriptCallNode final : public ExprNode {
public:
    ScriptCallNode(const Ty* type, Reds::Position position, const FunctionInfo* function, ExprPtr receiver,
                   const Slot* receiverTemp, std::vector<ExprPtr> arguments);
    void Eval(Runtime& rt, void* out) const override;
    uint64_t Bits(Runtime& rt) const override;

private:
    void Call(Runtime& rt, void* out) const;

    const FunctionInfo* function_;
    ExprPtr receiver_;  // null: `this` for members, nothing for statics
    const Slot* receiverTemp_;
    std::vector<ExprPtr> arguments_;
    std::vector<Pass> passes_;  // by argument
};

// A function whose body may be anything: the engine function is read when the call runs
// (a native, a recording member, the function a wrapper wraps).
class FunctionCallNode final : public ExprNode {
public:
    enum class Target : uint8_t { Engine, Wrapped };
    FunctionCallNode(const Ty* type, Reds::Position position, const FunctionInfo* function, Target target,
                     bool withSelf, Arguments arguments)
        : ExprNode(type, position), function_(function), target_(target), withSelf_(withSelf),
          arguments_(std::move(arguments)) {}
    void Eval(Runtime& rt, void* out) const override;

private:
    const FunctionInfo* function_;
    Target target_;
    bool withSelf_;
    Arguments arguments_;
};

// obj.F(...) or F(...) on `this`: the function of that name on the object's class, then on its
// ancestors, as the call runs. super.F(...) looks from the parent class instead. A script body
// takes its arguments straight into its slots; any other body through the engine's executor.
class MethodCallNode final : public ExprNode {
public:
    MethodCallNode(const Ty* type, Reds::Position position, const FunctionInfo* method, ExprPtr receiver,
                   const Slot* receiverTemp, Arguments arguments, const ClassInfo* lookupClass = nullptr)
        : ExprNode(type, position), method_(method), name_(method->name), receiver_(std::move(receiver)),
          receiverTemp_(receiverTemp), arguments_(std::move(arguments)), passes_(PassesOf(*method)), lookupClass_(lookupClass) {}
    void Eval(Runtime& rt, void* out) const override;

private:
    Engine::Function* Find(Runtime& rt, Engine::IScriptable* object) const;

    const FunctionInfo* method_;
    Engine::CName name_;
    ExprPtr receiver_;  // null: `this`
    const Slot* receiverTemp_;
    Arguments arguments_;
    std::vector<Pass> passes_;
    const ClassInfo* lookupClass_;
    mutable const Engine::Class* cachedClass_ = nullptr;
    mutable Engine::Function* cachedFunction_ = nullptr;
    mutable uint64_t cachedGeneration_ = 0;
};

}  // namespace ScriptVM
