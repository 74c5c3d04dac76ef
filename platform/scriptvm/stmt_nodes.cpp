#include "platform/scriptvm/stmt_nodes.h"

#include "platform/engine/array_type.h"
#include "platform/engine/enum_type.h"
#include "platform/scriptvm/expr_nodes.h"

namespace ScriptVM {
namespace {

void Begin(Runtime& rt, Reds::Position position) {
    rt.frame->position = position;
    rt.Step(position);
}

// The switch's value as a number (an integer or an enumeration's value).
int64_t SwitchValue(Runtime& rt, const ExprNode& value) {
    if (value.type->kind != TyKind::Enum) return EvalInteger(value, rt);
    uint64_t buffer = 0;
    value.Eval(rt, &buffer);
    return static_cast<const Engine::EnumType*>(value.type->engine)->Read(&buffer);
}

}  // namespace

Flow BlockNode::RunAll(Runtime& rt, const std::vector<StmtPtr>& body) {
    for (const StmtPtr& statement : body) {
        Flow flow = statement->Run(rt);
        if (flow != Flow::Next) return flow;
    }
    return Flow::Next;
}

Flow BlockNode::Run(Runtime& rt) const {
    Begin(rt, position);
    return RunAll(rt, body_);
}

Flow ExpressionNode::Run(Runtime& rt) const {
    Begin(rt, position);
    uint64_t buffer = 0;
    value_->Eval(rt, temp_ ? TempOf(rt, temp_) : &buffer);
    return Flow::Next;
}

Flow LetNode::Run(Runtime& rt) const {
    Begin(rt, position);
    void* variable = TempOf(rt, slot_);
    if (!value_) {
        ResetValue(slot_->type, variable);
        return Flow::Next;
    }
    value_->Eval(rt, variable);
    return Flow::Next;
}

Flow AssignNode::Run(Runtime& rt) const {
    Begin(rt, position);
    uint64_t buffer = 0;
    void* value = temp_ ? TempOf(rt, temp_) : &buffer;
    value_->Eval(rt, value);
    CopyValue(target_->type, target_->Place(rt), value);
    return Flow::Next;
}

Flow IfNode::Run(Runtime& rt) const {
    Begin(rt, position);
    return BlockNode::RunAll(rt, EvalAs<bool>(*condition_, rt) ? then_ : otherwise_);
}

Flow WhileNode::Run(Runtime& rt) const {
    for (;;) {
        Begin(rt, position);
        if (!EvalAs<bool>(*condition_, rt)) return Flow::Next;
        Flow flow = BlockNode::RunAll(rt, body_);
        if (flow == Flow::Break) return Flow::Next;
        if (flow == Flow::Return) return flow;
    }
}

Flow ForNode::Run(Runtime& rt) const {
    Begin(rt, position);
    void* array = TempOf(rt, arrayTemp_);
    array_->Eval(rt, array);
    auto* type = static_cast<const Engine::ArrayType*>(array_->type->engine);
    void* variable = TempOf(rt, variable_);
    for (uint32_t i = 0; i < Engine::ArrayType::Length(array); ++i) {
        Begin(rt, position);
        CopyValue(variable_->type, variable, type->At(array, i));
        Flow flow = BlockNode::RunAll(rt, body_);
        if (flow == Flow::Break) return Flow::Next;
        if (flow == Flow::Return) return flow;
    }
    return Flow::Next;
}

Flow SwitchNode::Run(Runtime& rt) const {
    Begin(rt, position);
    int64_t value = SwitchValue(rt, *value_);
    size_t start = cases_.size();
    for (size_t i = 0; i < cases_.size() && start == cases_.size(); ++i) {
        if (!cases_[i].isDefault && cases_[i].value == value) start = i;
    }
    for (size_t i = 0; i < cases_.size() && start == cases_.size(); ++i) {
        if (cases_[i].isDefault) start = i;
    }
    for (size_t i = start; i < cases_.size(); ++i) {
        Flow flow = BlockNode::RunAll(rt, cases_[i].body);
        if (flow == Flow::Break) return Flow::Next;
        if (flow != Flow::Next) return flow;
    }
    return Flow::Next;
}

Flow JumpNode::Run(Runtime& rt) const {
    Begin(rt, position);
    return flow_;
}

Flow ReturnNode::Run(Runtime& rt) const {
    Begin(rt, position);
    if (value_ && rt.frame->result) value_->Eval(rt, rt.frame->result);
    return Flow::Return;
}

}  // namespace ScriptVM
