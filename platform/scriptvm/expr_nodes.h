#pragma once
// Expression nodes: constants, variables, fields, elements, operators, conversions and the
// making of objects, structs and arrays. Calls are call_nodes.h's.
#include <string>
#include <vector>

#include "platform/engine/added_fields.h"
#include "platform/scriptvm/nodes.h"

namespace ScriptVM {

// A primitive constant (its bytes).
class ConstNode final : public ExprNode {
public:
    ConstNode(const Ty* type, Reds::Position position, uint64_t bits)
        : ExprNode(type, position), bits_(bits), bytes_(ValueBytes(type)) {}
    void Eval(Runtime&, void* out) const override { StoreBits(out, bits_, bytes_); }
    uint64_t Bits(Runtime&) const override { return bits_; }
    uint64_t Bits() const { return bits_; }

private:
    uint64_t bits_;
    size_t bytes_;
};

class StringConstNode final : public ExprNode {
public:
    StringConstNode(const Ty* type, Reds::Position position, std::string text)
        : ExprNode(type, position), text_(std::move(text)) {}
    void Eval(Runtime&, void* out) const override;
    const std::string& Text() const { return text_; }

private:
    std::string text_;
};

// The default value of the type: null, "", zero, an empty array, a struct of defaults.
class DefaultNode final : public ExprNode {
public:
    using ExprNode::ExprNode;
    void Eval(Runtime&, void* out) const override { ResetValue(type, out); }
};

// A variable. A primitive one is read as its bytes (its slot holds 8, the low ones its value).
class LocalNode final : public ExprNode {
public:
    LocalNode(const Ty* type, Reds::Position position, const Slot* slot)
        : ExprNode(type, position), slot_(slot), bytes_(type->IsPrimitive() ? ValueBytes(type) : 0), offset_(slot->offset) {}
    void Eval(Runtime& rt, void* out) const override {
        if (bytes_) {
            StoreBits(out, Bits(rt), bytes_);
            return;
        }
        CopyValue(type, out, TempOf(rt, slot_));
    }
    uint64_t Bits(Runtime& rt) const override {
        uint64_t bits;
        __builtin_memcpy(&bits, rt.base + offset_, sizeof bits);
        return bits;
    }
    void* Place(Runtime& rt) const override { return TempOf(rt, slot_); }
    bool IsPlace() const override { return true; }
    const Slot* slot() const { return slot_; }
    // 0 for a variable of a type that is not primitive.
    size_t Bytes() const { return bytes_; }

private:
    const Slot* slot_;
    size_t bytes_;
    uint32_t offset_;  // a primitive slot's, known as soon as it is made
};

// An out parameter: the caller's storage, whose address the parameter's slot holds.
class OutParameterNode final : public ExprNode {
public:
    OutParameterNode(const Ty* type, Reds::Position position, const Slot* slot) : ExprNode(type, position), slot_(slot) {}
    void Eval(Runtime& rt, void* out) const override { CopyValue(type, out, Place(rt)); }
    void* Place(Runtime& rt) const override { return *static_cast<void**>(TempOf(rt, slot_)); }
    bool IsPlace() const override { return true; }

private:
    const Slot* slot_;
};

// `this` as a value (a strong reference to the running method's object).
class ThisNode final : public ExprNode {
public:
    using ExprNode::ExprNode;
    void Eval(Runtime& rt, void* out) const override;
};

// The object a reference expression refers to; fails on null or an ended object with
// "WHAT NAME on null".
Engine::IScriptable* ObjectOf(Runtime& rt, const ExprNode& reference, const Slot* temp, Reds::Position position,
                              const char* what, const std::string& name);

// A field of an object (reached through a reference, or `this` when the base is null).
class ObjectFieldNode final : public ExprNode {
public:
    ObjectFieldNode(const Ty* type, Reds::Position position, ExprPtr base, const Slot* baseTemp, const FieldInfo* field)
        : ExprNode(type, position), base_(std::move(base)), baseTemp_(baseTemp), field_(field) {}
    void Eval(Runtime& rt, void* out) const override { CopyValue(type, out, Place(rt)); }
    void* Place(Runtime& rt) const override;
    bool IsPlace() const override { return true; }

private:
    ExprPtr base_;
    const Slot* baseTemp_;
    const FieldInfo* field_;
};

// A field of a struct value: storage when the struct is, else read from a copy.
class StructFieldNode final : public ExprNode {
public:
    StructFieldNode(const Ty* type, Reds::Position position, ExprPtr base, const Slot* baseTemp, const FieldInfo* field)
        : ExprNode(type, position), base_(std::move(base)), baseTemp_(baseTemp), field_(field) {}
    void Eval(Runtime& rt, void* out) const override;
    void* Place(Runtime& rt) const override;
    bool IsPlace() const override { return base_->IsPlace(); }

private:
    ExprPtr base_;
    const Slot* baseTemp_;
    const FieldInfo* field_;
};

// a[i]: storage when the array is, else read from a copy.
class IndexNode final : public ExprNode {
public:
    IndexNode(const Ty* type, Reds::Position position, ExprPtr array, const Slot* arrayTemp, ExprPtr index)
        : ExprNode(type, position), array_(std::move(array)), arrayTemp_(arrayTemp), index_(std::move(index)) {}
    void Eval(Runtime& rt, void* out) const override;
    void* Place(Runtime& rt) const override;
    bool IsPlace() const override { return array_->IsPlace(); }

private:
    void* Element(Runtime& rt, void* array) const;

    ExprPtr array_;
    const Slot* arrayTemp_;
    ExprPtr index_;
};

// An integer expression's value widened to 64 bits.
int64_t EvalInteger(const ExprNode& node, Runtime& rt);

enum class BinaryOp : uint8_t { Add, Sub, Mul, Div, Mod, And, Or, Xor, Less, LessEqual, Greater, GreaterEqual, Equal, NotEqual };

// A binary operator on two operands of one primitive type (numbers, Bool, enums, names and
// ids for equality), or on strings and references for the operators they have. Null when the
// operator does not apply to the type.
ExprPtr MakeBinary(BinaryOp op, const Ty* resultType, ExprPtr left, ExprPtr right, Reds::Position position,
                   const Slot* leftTemp, const Slot* rightTemp);

class LogicalNode final : public ExprNode {
public:
    LogicalNode(const Ty* type, Reds::Position position, bool isAnd, ExprPtr left, ExprPtr right)
        : ExprNode(type, position), isAnd_(isAnd), left_(std::move(left)), right_(std::move(right)) {}
    void Eval(Runtime& rt, void* out) const override;
    uint64_t Bits(Runtime& rt) const override;

private:
    bool isAnd_;
    ExprPtr left_, right_;
};

enum class UnaryOp : uint8_t { Not, Negate, Complement };
ExprPtr MakeUnary(UnaryOp op, ExprPtr operand, Reds::Position position);

class ConditionalNode final : public ExprNode {
public:
    ConditionalNode(const Ty* type, Reds::Position position, ExprPtr condition, ExprPtr then, ExprPtr otherwise)
        : ExprNode(type, position), condition_(std::move(condition)), then_(std::move(then)), otherwise_(std::move(otherwise)) {}
    void Eval(Runtime& rt, void* out) const override;

private:
    ExprPtr condition_, then_, otherwise_;
};

// Cast<T> between numeric types: integers wrap, floats round, a float to an integer truncates
// (NaN and values out of range give the integer type's minimum).
ExprPtr MakeNumericCast(const Ty* target, ExprPtr operand, Reds::Position position);

// A reference of one kind as the other (a strong one from a weak one is null once the object
// ended).
class ReferenceKindNode final : public ExprNode {
public:
    ReferenceKindNode(const Ty* type, Reds::Position position, ExprPtr operand, const Slot* temp)
        : ExprNode(type, position), operand_(std::move(operand)), temp_(temp) {}
    void Eval(Runtime& rt, void* out) const override;

private:
    ExprPtr operand_;
    const Slot* temp_;
};

// `e as C`: the object when it is a C, else null.
class AsNode final : public ExprNode {
public:
    AsNode(const Ty* type, Reds::Position position, ExprPtr operand, const Slot* temp, const ClassInfo* target)
        : ExprNode(type, position), operand_(std::move(operand)), temp_(temp), target_(target) {}
    void Eval(Runtime& rt, void* out) const override;

private:
    ExprPtr operand_;
    const Slot* temp_;
    const ClassInfo* target_;
};

class IsDefinedNode final : public ExprNode {
public:
    IsDefinedNode(const Ty* type, Reds::Position position, ExprPtr operand, const Slot* temp)
        : ExprNode(type, position), operand_(std::move(operand)), temp_(temp) {}
    void Eval(Runtime& rt, void* out) const override;

private:
    ExprPtr operand_;
    const Slot* temp_;
};

class NewObjectNode final : public ExprNode {
public:
    NewObjectNode(const Ty* type, Reds::Position position, const ClassInfo* cls) : ExprNode(type, position), cls_(cls) {}
    void Eval(Runtime& rt, void* out) const override;

private:
    const ClassInfo* cls_;
};

// new S(fields...) and [a, b, c]: made in a temporary, then copied out (the parts may read
// the storage that receives the value).
class NewStructNode final : public ExprNode {
public:
    NewStructNode(const Ty* type, Reds::Position position, std::vector<ExprPtr> fields, const Slot* temp)
        : ExprNode(type, position), fields_(std::move(fields)), temp_(temp) {}
    void Eval(Runtime& rt, void* out) const override;

private:
    std::vector<ExprPtr> fields_;
    const Slot* temp_;
};

class ArrayLiteralNode final : public ExprNode {
public:
    ArrayLiteralNode(const Ty* type, Reds::Position position, Arguments items, const Slot* temp)
        : ExprNode(type, position), items_(std::move(items)), temp_(temp) {}
    void Eval(Runtime& rt, void* out) const override;

private:
    Arguments items_;
    const Slot* temp_;
};

// s"...\(e)...": the pieces with each value's text between them.
class InterpolationNode final : public ExprNode {
public:
    InterpolationNode(const Ty* type, Reds::Position position, std::vector<std::string> pieces, Arguments values)
        : ExprNode(type, position), pieces_(std::move(pieces)), values_(std::move(values)) {}
    void Eval(Runtime& rt, void* out) const override;

private:
    std::vector<std::string> pieces_;
    Arguments values_;
};

// The text of a primitive or string value, as interpolation and the engine-call records show it.
std::string ValueText(const Ty* type, const void* value);

}  // namespace ScriptVM
