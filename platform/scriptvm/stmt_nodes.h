#pragma once
// Statement nodes. Each counts as one step of its entry and marks the frame's position for the
// call stack of a runtime error.
#include <string>
#include <vector>

#include "platform/scriptvm/nodes.h"

namespace ScriptVM {

class BlockNode final : public StmtNode {
public:
    BlockNode(Reds::Position position, std::vector<StmtPtr> body) : StmtNode(position), body_(std::move(body)) {}
    Flow Run(Runtime& rt) const override;

private:
    std::vector<StmtPtr> body_;
};

// An expression for its effect; a value it gives is dropped (into `temp` when not primitive).
class ExpressionNode final : public StmtNode {
public:
    ExpressionNode(Reds::Position position, ExprPtr value, const Slot* temp)
        : StmtNode(position), value_(std::move(value)), temp_(temp) {}
    Flow Run(Runtime& rt) const override;

private:
    ExprPtr value_;
    const Slot* temp_;
};

// let x = e; (or the type's default): the variable is fresh, so the value goes straight in.
class LetNode final : public StmtNode {
public:
    LetNode(Reds::Position position, const Slot* slot, ExprPtr value)
        : StmtNode(position), slot_(slot), value_(std::move(value)) {}
    Flow Run(Runtime& rt) const override;

private:
    const Slot* slot_;
    ExprPtr value_;  // null: the default
};

// x += n or x -= n on an integer variable: its bytes changed where they lie. The sum of the
// slot's 8 bytes and the 64-bit step has the wrapped sum in the value's own bytes.
class CounterNode final : public StmtNode {
public:
    CounterNode(Reds::Position position, const Slot* variable, uint64_t step)
        : StmtNode(position), offset_(variable->offset), step_(step) {}
    Flow Run(Runtime& rt) const override;

private:
    uint32_t offset_;  // a primitive slot's, known as soon as it is made
    uint64_t step_;
};

// target = value: the value is made first, then stored where the target names.
class AssignNode final : public StmtNode {
public:
    AssignNode(Reds::Position position, ExprPtr target, ExprPtr value, const Slot* temp);
    Flow Run(Runtime& rt) const override;

private:
    ExprPtr target_;
    ExprPtr value_;
    const Slot* temp_;  // null for a primitive value
    size_t bytes_;      // a primitive value's size, else 0
    const Slot* variable_;  // a primitive variable the target is, else null
};

// s += e on a string variable: e's text appended where it is, without a copy of s.
class AppendNode final : public StmtNode {
public:
    AppendNode(Reds::Position position, const Slot* variable, ExprPtr text, const Slot* temp)
        : StmtNode(position), variable_(variable), text_(std::move(text)), temp_(temp) {}
    Flow Run(Runtime& rt) const override;

private:
    const Slot* variable_;
    ExprPtr text_;
    const Slot* temp_;  // null when the text names storage
};

class IfNode final : public StmtNode {
public:
    IfNode(Reds::Position position, ExprPtr condition, std::vector<StmtPtr> then, std::vector<StmtPtr> otherwise)
        : StmtNode(position), condition_(std::move(condition)), then_(std::move(then)), otherwise_(std::move(otherwise)) {}
    Flow Run(Runtime& rt) const override;

private:
    ExprPtr condition_;
    std::vector<StmtPtr> then_, otherwise_;
};

class WhileNode final : public StmtNode {
public:
    WhileNode(Reds::Position position, ExprPtr condition, std::vector<StmtPtr> body)
        : StmtNode(position), condition_(std::move(condition)), body_(std::move(body)) {}
    Flow Run(Runtime& rt) const override;

private:
    ExprPtr condition_;
    std::vector<StmtPtr> body_;
};

// for x in a: over a copy of the array, each element copied into the variable.
class ForNode final : public StmtNode {
public:
    ForNode(Reds::Position position, const Slot* variable, ExprPtr array, const Slot* arrayTemp, std::vector<StmtPtr> body)
        : StmtNode(position), variable_(variable), array_(std::move(array)), arrayTemp_(arrayTemp), body_(std::move(body)) {}
    Flow Run(Runtime& rt) const override;

private:
    const Slot* variable_;
    ExprPtr array_;
    const Slot* arrayTemp_;
    std::vector<StmtPtr> body_;
};

struct SwitchCase {
    bool isDefault = false;
    int64_t value = 0;  // an integer's or an enumeration's value, a name's hash
    std::string text;   // a string's
    std::vector<StmtPtr> body;
};

// Runs from the matching case (else the default) through the following ones until a break.
class SwitchNode final : public StmtNode {
public:
    // `textTemp`: where a string value is read, for a switch on strings; else null.
    SwitchNode(Reds::Position position, ExprPtr value, std::vector<SwitchCase> cases, const Slot* textTemp)
        : StmtNode(position), value_(std::move(value)), cases_(std::move(cases)), textTemp_(textTemp) {}
    Flow Run(Runtime& rt) const override;

private:
    size_t Match(Runtime& rt) const;

    ExprPtr value_;
    std::vector<SwitchCase> cases_;
    const Slot* textTemp_;
};

class JumpNode final : public StmtNode {
public:
    JumpNode(Reds::Position position, Flow flow) : StmtNode(position), flow_(flow) {}
    Flow Run(Runtime& rt) const override;

private:
    Flow flow_;
};

class ReturnNode final : public StmtNode {
public:
    ReturnNode(Reds::Position position, ExprPtr value)
        : StmtNode(position), value_(std::move(value)), bytes_(value_ && value_->type->IsPrimitive() ? ValueBytes(value_->type) : 0) {}
    Flow Run(Runtime& rt) const override;

private:
    ExprPtr value_;  // null in a function without a result
    size_t bytes_;   // a primitive result's size, else 0
};

}  // namespace ScriptVM
