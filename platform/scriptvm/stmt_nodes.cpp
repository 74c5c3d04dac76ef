/*
 * Runs the statements of a script as a tree of nodes. A node's Run marks its position, evaluates
 * its expressions into slots or straight to bits, and answers a Flow that tells the enclosing list
 * how to go on. RunStatements hands anything but Next outward, so a Break climbs to the nearest
 * loop or switch and a Return climbs through all of them. Values that aren't primitive pass
 * through temporary slots, which are reset after the statement, and in an if, while or switch also
 * before its bodies run.
 */
#include "platform/scriptvm/stmt_nodes.h"

#include "platform/engine/array_type.h"
#include "platform/engine/enum_type.h"
#include "platform/engine/value_types.h"
#include "platform/scriptvm/expr_nodes.h"

namespace ScriptVM {
namespace {

// The position is stored before Step is called, so the frame already names this statement whatever
// Step does.
void Begin(Runtime& rt, Reds::Position position) {
    rt.frame->position = position;
    rt.Step(position);
}

// The switch's value as a number (an integer or an enumeration's value).
int64_t SwitchValue(Runtime& rt, const ExprNode& value) {
    // A hash with its top bit set turns negative here, which does no harm because Match compares
    // for equality only.
    if (value.type->kind == TyKind::CName) return static_cast<int64_t>(EvalAs<uint64_t>(value, rt));
    if (value.type->kind != TyKind::Enum) return EvalInteger(value, rt);
    // Zeroed first, so that an enumeration narrower than 8 bytes leaves no undefined bytes behind.
    uint64_t buffer = 0;
    value.Eval(rt, &buffer);
    return static_cast<const Engine::EnumType*>(value.type->engine)->Read(&buffer);
}

}  // namespace

// May meet the same slots twice in a row: a while resets them after its condition and the
// enclosing list resets them again after Run. Resetting a slot that is already reset must
// therefore stay harmless.
void EndTemporaries(Runtime& rt, const std::vector<const Slot*>& temps) {
    for (const Slot* slot : temps) ResetValue(slot->type, TempOf(rt, slot));
}

Flow RunStatements(Runtime& rt, const std::vector<StmtPtr>& body) {
    for (const StmtPtr& statement : body) {
        Flow flow = statement->Run(rt);
        // Done before the flow is looked at, so a statement that breaks or returns has its
        // temporaries reset too. A returned value is in the frame's result by then.
        if (statement->hasTemps) EndTemporaries(rt, statement->temps);
        if (flow != Flow::Next) return flow;
    }
    return Flow::Next;
}

Flow BlockNode::Run(Runtime& rt) const {
    Begin(rt, position);
    return RunStatements(rt, body_);
}

Flow ExpressionNode::Run(Runtime& rt) const {
    Begin(rt, position);
    if (temp_) {
        value_->Eval(rt, TempOf(rt, temp_));
        return Flow::Next;
    }
    value_->Bits(rt);
    return Flow::Next;
}

Flow LetNode::Run(Runtime& rt) const {
    Begin(rt, position);
    void* variable = TempOf(rt, slot_);
    // In a loop body the slot still holds the last round's value, so a let without a value has to
    // reset it.
    if (!value_) {
        ResetValue(slot_->type, variable);
        return Flow::Next;
    }
    value_->Eval(rt, variable);
    return Flow::Next;
}

Flow CounterNode::Run(Runtime& rt) const {
    Begin(rt, position);
    uint64_t bits;
    __builtin_memcpy(&bits, rt.base + offset_, sizeof bits);
    // With a 4-byte -1 in the low bytes and a step of 1, the low bytes become 0 and the carry goes
    // into bytes outside the value. Subtracting 2 means adding 2^64 - 2. This relies on
    // little-endian order.
    bits += step_;
    __builtin_memcpy(rt.base + offset_, &bits, sizeof bits);
    return Flow::Next;
}

// `bytes_` is worked out from the member `target_`, as the parameter has been moved from;
// `target_` must stay declared before `bytes_`.
AssignNode::AssignNode(Reds::Position position, ExprPtr target, ExprPtr value, const Slot* temp)
    : StmtNode(position), target_(std::move(target)), value_(std::move(value)), temp_(temp),
      bytes_(target_->type->IsPrimitive() ? ValueBytes(target_->type) : 0), variable_(nullptr) {
    auto* local = dynamic_cast<const LocalNode*>(target_.get());
    if (local && local->Bytes()) variable_ = local->slot();
}

Flow AssignNode::Run(Runtime& rt) const {
    Begin(rt, position);
    if (variable_) {
        // A variable's slot holds 8 bytes, so all of them are written.
        uint64_t bits = value_->Bits(rt);
        __builtin_memcpy(TempOf(rt, variable_), &bits, sizeof bits);
        return Flow::Next;
    }
    if (bytes_) {
        // Evaluated in its own statement, before Place: C++ doesn't fix the order of arguments,
        // and an address taken first could go stale while the value's expression runs.
        uint64_t bits = value_->Bits(rt);
        StoreBits(target_->Place(rt), bits, bytes_);
        return Flow::Next;
    }
    void* value = TempOf(rt, temp_);
    value_->Eval(rt, value);
    CopyValue(target_->type, target_->Place(rt), value);
    return Flow::Next;
}

Flow AppendNode::Run(Runtime& rt) const {
    Begin(rt, position);
    const void* text = text_->IsPlace() ? text_->Place(rt) : nullptr;
    if (!text) {
        text = TempOf(rt, temp_);
        text_->Eval(rt, TempOf(rt, temp_));
    }
    static_cast<Engine::String*>(TempOf(rt, variable_))->append(*static_cast<const Engine::String*>(text));
    return Flow::Next;
}

Flow IfNode::Run(Runtime& rt) const {
    Begin(rt, position);
    bool condition = EvalAs<bool>(*condition_, rt);
    // The condition is already a plain bool, so its temporaries needn't live through the branch.
    if (hasTemps) EndTemporaries(rt, temps);
    return RunStatements(rt, condition ? then_ : otherwise_);
}

Flow WhileNode::Run(Runtime& rt) const {
    for (;;) {
        // Repeated each round, so even a loop with an empty body keeps taking steps, and the
        // position comes back from the body to the loop.
        Begin(rt, position);
        bool condition = EvalAs<bool>(*condition_, rt);
        if (hasTemps) EndTemporaries(rt, temps);
        if (!condition) return Flow::Next;
        Flow flow = RunStatements(rt, body_);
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
        // A step per element on top of the one before the array is evaluated: 3 elements take 4
        // steps here, besides those of the body.
        Begin(rt, position);
        CopyValue(variable_->type, variable, type->At(array, i));
        Flow flow = RunStatements(rt, body_);
        if (flow == Flow::Break) return Flow::Next;
        if (flow == Flow::Return) return flow;
    }
    return Flow::Next;
}

// The matching case's index; the number of cases when none matches.
size_t SwitchNode::Match(Runtime& rt) const {
    if (textTemp_) {
        auto& text = *static_cast<Engine::String*>(TempOf(rt, textTemp_));
        value_->Eval(rt, &text);
        for (size_t i = 0; i < cases_.size(); ++i) {
            // With duplicate cases the first one wins; the default is passed over here and chosen
            // in Run.
            if (!cases_[i].isDefault && cases_[i].text == text) return i;
        }
        return cases_.size();
    }
    int64_t value = SwitchValue(rt, *value_);
    for (size_t i = 0; i < cases_.size(); ++i) {
        if (!cases_[i].isDefault && cases_[i].value == value) return i;
    }
    return cases_.size();
}

Flow SwitchNode::Run(Runtime& rt) const {
    Begin(rt, position);
    size_t start = Match(rt);
    // Not before Match has finished, since it compares the text while that lies in its slot.
    if (hasTemps) EndTemporaries(rt, temps);
    // The default may stand anywhere. With cases 1, default, 2 and the value 9, start becomes 1
    // and the body of case 2 follows unless a break comes first. Without a default start stays at
    // the size and nothing runs.
    for (size_t i = 0; i < cases_.size() && start == cases_.size(); ++i) {
        if (cases_[i].isDefault) start = i;
    }
    for (size_t i = start; i < cases_.size(); ++i) {
        Flow flow = RunStatements(rt, cases_[i].body);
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
    // Without a place for the result the expression isn't evaluated at all, so its effects don't
    // happen either.
    if (!value_ || !rt.frame->result) return Flow::Return;
    if (bytes_) {
        StoreBits(rt.frame->result, value_->Bits(rt), bytes_);
        return Flow::Return;
    }
    value_->Eval(rt, rt.frame->result);
    return Flow::Return;
}

}  // namespace ScriptVM
