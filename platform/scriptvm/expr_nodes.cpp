/*
 * Runs the expression nodes of a compiled script and picks the node class that fits an operator
 * and its operand types. The Make functions choose once, when the tree is built, so that Eval and
 * Bits need few type checks while the script runs. Eval writes a value to memory the caller
 * supplies, Bits returns a small value directly, and Place gives the address of something that
 * already exists. Larger values that have no place go through temporaries in the frame. Strings,
 * handles and the like are assigned to out, not constructed there, so out must already hold a live
 * value of the type.
 */
#include "platform/scriptvm/expr_nodes.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

#include "platform/engine/array_type.h"
#include "platform/engine/handle.h"
#include "platform/engine/value_types.h"
#include "platform/scriptvm/names.h"
#include "platform/scriptvm/text_functions.h"

namespace ScriptVM {
namespace {

using StrongHandle = Engine::Handle<Engine::IScriptable>;
using WeakHandle = Engine::WeakHandle<Engine::IScriptable>;

// Writes exactly sizeof(T) bytes, so a comparison result touches a single byte of out, and the
// bytes behind it keep what they held.
template <class T>
void Store(void* out, T value) {
    std::memcpy(out, &value, sizeof(T));
}

// The pointer is borrowed: it adds no reference, so the handle behind value must stay in place
// while the object is used. An expired weak reference counts as null, which is what comparisons,
// IsDefinedNode and AsNode build on.
Engine::IScriptable* ReferentOf(const Ty* type, const void* value) {
    if (type->kind == TyKind::Ref) return static_cast<const StrongHandle*>(value)->instance;
    if (type->kind == TyKind::WeakRef) {
        const auto* weak = static_cast<const WeakHandle*>(value);
        return weak->Expired() ? nullptr : weak->instance;
    }
    return nullptr;
}

// A place is used where it stands, without a copy. Other expressions are evaluated into temp,
// which must then be a slot of the node's type, as TempUnlessPlace hands out for strings and
// references. The result stays valid only until that slot or place is written again.
void* ValueOrTemp(Runtime& rt, const ExprNode& node, const Slot* temp) {
    if (node.IsPlace()) return node.Place(rt);
    void* memory = TempOf(rt, temp);
    node.Eval(rt, memory);
    return memory;
}

// --- operators on numbers ---

// Out of the operators' way, so that their common paths stay small.
[[noreturn, gnu::noinline, gnu::cold]] void FailDivision(Runtime& rt, Reds::Position position) {
    rt.Fail(position, "integer division by zero");
}

// Comparisons must not come here, since operators not named in the switch end up as a division or
// remainder. MakeBinary likewise keeps Mod and the bit operators away from floating point, where
// the default would divide.
template <class T>
T Arithmetic(Runtime& rt, BinaryOp op, T a, T b, Reds::Position position) {
    if constexpr (std::is_floating_point_v<T>) {
        switch (op) {
            case BinaryOp::Add: return a + b;
            case BinaryOp::Sub: return a - b;
            case BinaryOp::Mul: return a * b;
            default: return a / b;  // IEEE: inf or NaN for a zero divisor
        }
    } else {
        using Wide = uint64_t;
        // Working in uint64_t makes overflow wrap instead of being undefined. Int8 127 + 1 gives
        // 128, which narrows to -128. Uint16 65535 * 65535 would overflow the int it is promoted
        // to, but here it wraps to 1.
        switch (op) {
            case BinaryOp::Add: return static_cast<T>(static_cast<Wide>(a) + static_cast<Wide>(b));
            case BinaryOp::Sub: return static_cast<T>(static_cast<Wide>(a) - static_cast<Wide>(b));
            case BinaryOp::Mul: return static_cast<T>(static_cast<Wide>(a) * static_cast<Wide>(b));
            case BinaryOp::And: return static_cast<T>(a & b);
            case BinaryOp::Or: return static_cast<T>(a | b);
            case BinaryOp::Xor: return static_cast<T>(a ^ b);
            default: break;
        }
        // Div and Mod are what is left at this point. FailDivision does not return, so the
        // division below never sees a zero.
        if (b == 0) [[unlikely]] FailDivision(rt, position);
        if constexpr (std::is_signed_v<T>) {
            // The minimum over -1 wraps to the minimum; its remainder is 0.
            if (a == std::numeric_limits<T>::min() && b == T(-1)) return op == BinaryOp::Div ? a : T(0);
        }
        // Both round toward zero as in C++: -7 / 2 is -3 and -7 % 2 is -1.
        return op == BinaryOp::Div ? static_cast<T>(a / b) : static_cast<T>(a % b);
    }
}

// With a NaN operand each of these is false except NotEqual, which is true.
template <class T>
bool Compare(BinaryOp op, T a, T b) {
    switch (op) {
        case BinaryOp::Less: return a < b;
        case BinaryOp::LessEqual: return a <= b;
        case BinaryOp::Greater: return a > b;
        case BinaryOp::GreaterEqual: return a >= b;
        case BinaryOp::Equal: return a == b;
        default: return a != b;
    }
}

// Depends on the order of the enumerators: the comparisons must stand from Less onwards and the
// other operators before it. An arithmetic operator added after Less would be run as a comparison.
bool IsComparison(BinaryOp op) { return op >= BinaryOp::Less; }

// Two operands and an operator; strings and references may need temporaries for values.
class BinaryNode : public ExprNode {
public:
    BinaryNode(const Ty* type, Reds::Position position, BinaryOp op, ExprPtr left, ExprPtr right,
               const Slot* leftTemp = nullptr, const Slot* rightTemp = nullptr)
        : ExprNode(type, position), op_(op), left_(std::move(left)), right_(std::move(right)), leftTemp_(leftTemp),
          rightTemp_(rightTemp) {}

protected:
    BinaryOp op_;
    ExprPtr left_, right_;
    const Slot* leftTemp_;
    const Slot* rightTemp_;
};

// Bytes beyond the value stay zero and are not sign-extended: an Int8 of -1 gives one byte of 0xFF
// and seven of 0. Readers must copy back sizeof(T) bytes instead of converting the whole number.
template <class T>
uint64_t BitsOf(T value) {
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof(T));
    return bits;
}

// How a number operator reads an operand: a variable's and a constant's bytes directly, any
// other expression through its node.
struct AnyOperand {
    explicit AnyOperand(const ExprNode& node) : node(&node) {}
    template <class T>
    T Read(Runtime& rt) const { return EvalAs<T>(*node, rt); }
    const ExprNode* node;
};

// Copies the slot's offset when the node is built, so a read is one memcpy from the frame. The
// cast is unchecked: NumberNode must have tested the operand with IsPrimitiveLocal first. NewSlot
// sets the offset before it returns the slot, which is why it can be taken this early.
struct LocalOperand {
    explicit LocalOperand(const ExprNode& node) : offset(static_cast<const LocalNode&>(node).slot()->offset) {}
    template <class T>
    T Read(Runtime& rt) const {
        T value;
        std::memcpy(&value, rt.base + offset, sizeof(T));
        return value;
    }
    uint32_t offset;  // a primitive slot's, known as soon as it is made
};

// Takes the constant's bits once and never visits the node again. The operand must be a ConstNode,
// which NumberNode finds out by dynamic_cast.
struct ConstOperand {
    explicit ConstOperand(const ExprNode& node) : bits(static_cast<const ConstNode&>(node).Bits()) {}
    template <class T>
    T Read(Runtime&) const {
        T value;
        std::memcpy(&value, &bits, sizeof(T));
        return value;
    }
    uint64_t bits;
};

template <class T, class Left, class Right>
class NumberBinaryNode final : public BinaryNode {
public:
    // The readers are built from left_ and right_, not from the parameters, which are already
    // moved from and empty by then. The base class is initialized first, so the members are filled
    // in time.
    NumberBinaryNode(const Ty* type, Reds::Position position, BinaryOp op, ExprPtr left, ExprPtr right)
        : BinaryNode(type, position, op, std::move(left), std::move(right)), a_(*left_), b_(*right_) {}
    void Eval(Runtime& rt, void* out) const override {
        // The result's size depends on the operator: a comparison stores a bool, anything else a
        // T.
        if (IsComparison(op_)) {
            Store(out, Compared(rt));
            return;
        }
        Store(out, Computed(rt));
    }
    uint64_t Bits(Runtime& rt) const override {
        if (IsComparison(op_)) return Compared(rt);
        return BitsOf(Computed(rt));
    }

private:
    // The left operand runs first: each is read into its own local before the operator.
    bool Compared(Runtime& rt) const {
        T a = a_.template Read<T>(rt);
        T b = b_.template Read<T>(rt);
        return Compare(op_, a, b);
    }
    T Computed(Runtime& rt) const {
        T a = a_.template Read<T>(rt);
        T b = b_.template Read<T>(rt);
        return Arithmetic(rt, op_, a, b, position);
    }

    Left a_;
    Right b_;
};

// A LocalNode for which Bytes() gives nothing does not qualify. It is read through its node like
// any other expression.
bool IsPrimitiveLocal(const ExprNode& node) {
    auto* local = dynamic_cast<const LocalNode*>(&node);
    return local && local->Bytes();
}

class BoolBinaryNode final : public BinaryNode {
public:
    using BinaryNode::BinaryNode;
    void Eval(Runtime& rt, void* out) const override { Store(out, Value(rt)); }
    uint64_t Bits(Runtime& rt) const override { return Value(rt); }

private:
    // Both operands run even when the first already settles the result, so side effects on the
    // right still happen. The short-circuit forms are in LogicalNode.
    bool Value(Runtime& rt) const {
        bool a = EvalAs<bool>(*left_, rt);
        bool b = EvalAs<bool>(*right_, rt);
        switch (op_) {
            case BinaryOp::And: return a && b;
            case BinaryOp::Or: return a || b;
            case BinaryOp::Xor:
            case BinaryOp::NotEqual: return a != b;
            default: return a == b;
        }
    }
};

// Names, ids and enumerations: equal bytes (enumerations also order by value).
class BitsCompareNode final : public BinaryNode {
public:
    using BinaryNode::BinaryNode;
    void Eval(Runtime& rt, void* out) const override { Store(out, Value(rt)); }
    uint64_t Bits(Runtime& rt) const override { return Value(rt); }

private:
    bool Value(Runtime& rt) const {
        int64_t a = Read(rt, *left_);
        int64_t b = Read(rt, *right_);
        return Compare(op_, a, b);
    }
    // An enumeration is read through its engine type, which yields its number, so that Less and
    // Greater order by value. The other kinds compare as raw 64-bit patterns. The signed
    // conversion does not matter for them, as MakeBinary lets them through for equality alone.
    static int64_t Read(Runtime& rt, const ExprNode& node) {
        uint64_t bits = node.Bits(rt);
        if (node.type->kind == TyKind::Enum) return node.type->engine ? static_cast<const Engine::EnumType*>(node.type->engine)->Read(&bits) : 0;
        return static_cast<int64_t>(bits);
    }
};

class StringBinaryNode final : public BinaryNode {
public:
    using BinaryNode::BinaryNode;
    void Eval(Runtime& rt, void* out) const override {
        const auto& a = *static_cast<const Engine::String*>(ValueOrTemp(rt, *left_, leftTemp_));
        const auto& b = *static_cast<const Engine::String*>(ValueOrTemp(rt, *right_, rightTemp_));
        if (op_ == BinaryOp::Add) {
            // Joined aside and moved to out at the end, so both operands are read in full before
            // out changes. This matters if out is one of them.
            Engine::String joined;
            joined.reserve(a.size() + b.size());
            joined.append(a).append(b);
            *static_cast<Engine::String*>(out) = std::move(joined);
            return;
        }
        Store(out, op_ == BinaryOp::Equal ? a == b : a != b);
    }
};

// References are equal when they refer to the same object (an ended object's weak reference
// is null).
class ReferenceCompareNode final : public BinaryNode {
public:
    using BinaryNode::BinaryNode;
    void Eval(Runtime& rt, void* out) const override {
        Engine::IScriptable* a = Side(rt, *left_, leftTemp_);
        Engine::IScriptable* b = Side(rt, *right_, rightTemp_);
        Store(out, op_ == BinaryOp::Equal ? a == b : a != b);
    }

private:
    // The null literal is answered without evaluating it, so it needs no temporary. Since both
    // sides come down to an object pointer, a strong reference can be compared with a weak one.
    static Engine::IScriptable* Side(Runtime& rt, const ExprNode& node, const Slot* temp) {
        if (node.type->kind == TyKind::Null) return nullptr;
        return ReferentOf(node.type, ValueOrTemp(rt, node, temp));
    }
};

template <class T, class Left, class Right>
ExprPtr MakeNumberNode(const Ty* type, Reds::Position position, BinaryOp op, ExprPtr left, ExprPtr right) {
    return std::make_unique<NumberBinaryNode<T, Left, Right>>(type, position, op, std::move(left), std::move(right));
}

// The operands that loops and counters are made of read without a call each.
template <class T>
ExprPtr NumberNode(const Ty* type, Reds::Position position, BinaryOp op, ExprPtr left, ExprPtr right) {
    // The operands are examined before any of them is moved, because the moves below leave left
    // and right empty. The pairs are tried from the most specific to the general: i < 10 becomes a
    // LocalOperand with a ConstOperand, while 10 > i reads its constant through AnyOperand.
    bool leftLocal = IsPrimitiveLocal(*left);
    bool rightLocal = IsPrimitiveLocal(*right);
    bool rightConst = dynamic_cast<const ConstNode*>(right.get()) != nullptr;
    if (leftLocal && rightLocal) return MakeNumberNode<T, LocalOperand, LocalOperand>(type, position, op, std::move(left), std::move(right));
    if (leftLocal && rightConst) return MakeNumberNode<T, LocalOperand, ConstOperand>(type, position, op, std::move(left), std::move(right));
    if (rightConst) return MakeNumberNode<T, AnyOperand, ConstOperand>(type, position, op, std::move(left), std::move(right));
    if (leftLocal) return MakeNumberNode<T, LocalOperand, AnyOperand>(type, position, op, std::move(left), std::move(right));
    if (rightLocal) return MakeNumberNode<T, AnyOperand, LocalOperand>(type, position, op, std::move(left), std::move(right));
    return MakeNumberNode<T, AnyOperand, AnyOperand>(type, position, op, std::move(left), std::move(right));
}

// Passes make a zero whose C++ type stands for the kind; its value is of no interest. Exactly one
// branch runs, so make may move its captures. Kinds not listed are treated as Double, so callers
// must check that the kind is numeric first.
template <class Make>
auto ForNumberKind(TyKind kind, Make&& make) {
    switch (kind) {
        case TyKind::Int8: return make(int8_t{});
        case TyKind::Int16: return make(int16_t{});
        case TyKind::Int32: return make(int32_t{});
        case TyKind::Int64: return make(int64_t{});
        case TyKind::Uint8: return make(uint8_t{});
        case TyKind::Uint16: return make(uint16_t{});
        case TyKind::Uint32: return make(uint32_t{});
        case TyKind::Uint64: return make(uint64_t{});
        case TyKind::Float: return make(float{});
        default: return make(double{});
    }
}

// --- unary operators ---

template <class T>
class UnaryNode final : public ExprNode {
public:
    UnaryNode(const Ty* type, Reds::Position position, UnaryOp op, ExprPtr operand)
        : ExprNode(type, position), op_(op), operand_(std::move(operand)) {}
    void Eval(Runtime& rt, void* out) const override { Store(out, Value(rt)); }
    uint64_t Bits(Runtime& rt) const override { return BitsOf(Value(rt)); }

private:
    // The type alone decides for bool and floating point, because MakeUnary lets only Not reach
    // bool and only Negate reach floating point. Integers negate in unsigned arithmetic and wrap:
    // Int8 -128 stays -128, and Uint8 1 becomes 255.
    T Value(Runtime& rt) const {
        T value = EvalAs<T>(*operand_, rt);
        if constexpr (std::is_same_v<T, bool>) {
            return !value;
        } else if constexpr (std::is_floating_point_v<T>) {
            return static_cast<T>(-value);
        } else {
            uint64_t bits = static_cast<uint64_t>(value);
            return static_cast<T>(op_ == UnaryOp::Negate ? uint64_t{0} - bits : ~bits);
        }
    }

    UnaryOp op_;
    ExprPtr operand_;
};

// --- numeric conversions ---

template <class To, class From>
To ConvertNumber(From value) {
    if constexpr (std::is_floating_point_v<To>) {
        return static_cast<To>(value);
    } else if constexpr (std::is_floating_point_v<From>) {
        // Truncation toward zero; NaN and values out of range give the minimum.
        if (std::isnan(value)) return std::numeric_limits<To>::min();
        // Truncates before the range check, so 127.9 to Int8 gives 127 and passes, while 128.0
        // gives -128. For an unsigned target the minimum is 0, so -1.5 becomes 0.
        long double truncated = std::trunc(static_cast<long double>(value));
        if (truncated < static_cast<long double>(std::numeric_limits<To>::min()) ||
            truncated > static_cast<long double>(std::numeric_limits<To>::max())) {
            return std::numeric_limits<To>::min();
        }
        return static_cast<To>(truncated);
    } else {
        // Signed sources are sign-extended on the way: Int32 -1 becomes the largest Uint64, and
        // 300 to Int8 keeps its low byte, 44.
        return static_cast<To>(static_cast<uint64_t>(value));  // integers wrap
    }
}

template <class To, class From>
class CastNode final : public ExprNode {
public:
    CastNode(const Ty* type, Reds::Position position, ExprPtr operand)
        : ExprNode(type, position), operand_(std::move(operand)) {}
    void Eval(Runtime& rt, void* out) const override { Store(out, ConvertNumber<To>(EvalAs<From>(*operand_, rt))); }
    uint64_t Bits(Runtime& rt) const override { return BitsOf(ConvertNumber<To>(EvalAs<From>(*operand_, rt))); }

private:
    ExprPtr operand_;
};

}  // namespace

void StringConstNode::Eval(Runtime&, void* out) const { *static_cast<Engine::String*>(out) = text_; }

// A frame without an object gives an empty reference, not an error. Using that reference for a
// field or a call is what fails, in ObjectOf.
void ThisNode::Eval(Runtime& rt, void* out) const {
    Engine::IScriptable* self = rt.frame->self;
    *static_cast<StrongHandle*>(out) = self ? StrongHandle(self) : StrongHandle();
}

// Fail does not return, so callers get an object that is not null. The words are joined into the
// message: "field" and "value" make "field value on null". For an expression that is not a place,
// temp goes on holding the reference after this returns.
Engine::IScriptable* ObjectOf(Runtime& rt, const ExprNode& reference, const Slot* temp, Reds::Position position,
                              const char* what, const std::string& name) {
    Engine::IScriptable* object = ReferentOf(reference.type, ValueOrTemp(rt, reference, temp));
    if (!object) rt.Fail(position, std::string(what) + " " + name + " on null");
    return object;
}

// Without a base expression the field belongs to the frame's own object. ObjectOf has already
// failed on a null base, so the check that follows is there for a null self.
void* ObjectFieldNode::Place(Runtime& rt) const {
    Engine::IScriptable* object = base_ ? ObjectOf(rt, *base_, baseTemp_, position, "field", field_->name) : rt.frame->self;
    if (!object) rt.Fail(position, "field " + field_->name + " on null");
    // An added field is not at an offset inside the object, so it has to be found through
    // AddedFieldValue. Using offset for it would address unrelated memory.
    if (field_->place == FieldInfo::Place::Added) return Engine::AddedFieldValue(object, *field_->added);
    return reinterpret_cast<char*>(object) + field_->offset;
}

void StructFieldNode::Eval(Runtime& rt, void* out) const {
    if (base_->IsPlace()) {
        CopyValue(type, out, Place(rt));
        return;
    }
    // A struct that is merely a result, such as one returned by a call, has no address, so the
    // whole struct goes into the temporary and the one field is copied out.
    void* value = TempOf(rt, baseTemp_);
    base_->Eval(rt, value);
    CopyValue(type, out, static_cast<char*>(value) + field_->offset);
}

// Valid only when the base is itself a place; Eval checks that before it calls this.
void* StructFieldNode::Place(Runtime& rt) const { return static_cast<char*>(base_->Place(rt)) + field_->offset; }

// Each kind is read at its own width, so that signed values keep their sign. Int64 and Uint64
// share the default, which means that a Uint64 above the Int64 maximum comes out negative.
int64_t EvalInteger(const ExprNode& node, Runtime& rt) {
    switch (node.type->kind) {
        case TyKind::Int8: return EvalAs<int8_t>(node, rt);
        case TyKind::Int16: return EvalAs<int16_t>(node, rt);
        case TyKind::Int32: return EvalAs<int32_t>(node, rt);
        case TyKind::Uint8: return EvalAs<uint8_t>(node, rt);
        case TyKind::Uint16: return EvalAs<uint16_t>(node, rt);
        case TyKind::Uint32: return EvalAs<uint32_t>(node, rt);
        default: return EvalAs<int64_t>(node, rt);
    }
}

void* IndexNode::Element(Runtime& rt, void* array) const {
    // The index runs before the length is read, so if the index expression resizes the array, the
    // check uses the new size.
    int64_t index = EvalInteger(*index_, rt);
    uint32_t length = Engine::ArrayType::Length(array);
    // A Uint64 index too large for int64_t arrives here as a negative number and fails the first
    // test. For a size of 3, the indices 0 to 2 pass and 3 fails.
    if (index < 0 || index >= length || (index_->type->kind == TyKind::Uint64 && static_cast<uint64_t>(index) >= length)) {
        rt.Fail(position, "index " + std::to_string(index) + " out of range (size " + std::to_string(length) + ")");
    }
    return static_cast<const Engine::ArrayType*>(array_->type->engine)->At(array, static_cast<uint32_t>(index));
}

void IndexNode::Eval(Runtime& rt, void* out) const {
    if (array_->IsPlace()) {
        CopyValue(type, out, Place(rt));
        return;
    }
    // An array without a place is evaluated in full into the temporary, and out gets a copy of one
    // element, so it does not depend on the temporary afterwards.
    void* array = TempOf(rt, arrayTemp_);
    array_->Eval(rt, array);
    CopyValue(type, out, Element(rt, array));
}

void* IndexNode::Place(Runtime& rt) const { return Element(rt, array_->Place(rt)); }

// Null means that the type has no such operator; the operands, taken by value, are then gone. Only
// the operand type chosen below is examined, so the caller must already have brought both sides to
// matching types. The temporaries matter to strings and references and are ignored for the rest.
ExprPtr MakeBinary(BinaryOp op, const Ty* resultType, ExprPtr left, ExprPtr right, Reds::Position position,
                   const Slot* leftTemp, const Slot* rightTemp) {
    // With null on the left, the right side decides, so null == box is handled as a comparison of
    // references, just like box == null.
    const Ty* operand = left->type->kind == TyKind::Null ? right->type : left->type;
    bool equality = op == BinaryOp::Equal || op == BinaryOp::NotEqual;
    if (operand->IsNumeric()) {
        // Has to be refused here: Arithmetic would run these operators on floating point as a
        // division.
        if (!operand->IsInteger() && (op == BinaryOp::Mod || op == BinaryOp::And || op == BinaryOp::Or || op == BinaryOp::Xor)) {
            return nullptr;
        }
        return ForNumberKind(operand->kind, [&](auto zero) {
            return NumberNode<decltype(zero)>(resultType, position, op, std::move(left), std::move(right));
        });
    }
    switch (operand->kind) {
        case TyKind::Bool:
            if (!equality && op != BinaryOp::And && op != BinaryOp::Or && op != BinaryOp::Xor) return nullptr;
            return std::make_unique<BoolBinaryNode>(resultType, position, op, std::move(left), std::move(right));
        // Enumerations allow ordering as well as equality, but no arithmetic. Names and ids below
        // allow equality alone.
        case TyKind::Enum:
            if (!IsComparison(op)) return nullptr;
            return std::make_unique<BitsCompareNode>(resultType, position, op, std::move(left), std::move(right));
        case TyKind::CName:
        case TyKind::TweakDBID:
        case TyKind::ResRef:
            if (!equality) return nullptr;
            return std::make_unique<BitsCompareNode>(resultType, position, op, std::move(left), std::move(right));
        case TyKind::String:
            if (!equality && op != BinaryOp::Add) return nullptr;
            return std::make_unique<StringBinaryNode>(resultType, position, op, std::move(left), std::move(right), leftTemp,
                                                      rightTemp);
        case TyKind::Ref:
        case TyKind::WeakRef:
        case TyKind::Null:
            if (!equality) return nullptr;
            return std::make_unique<ReferenceCompareNode>(resultType, position, op, std::move(left), std::move(right),
                                                          leftTemp, rightTemp);
        default: return nullptr;
    }
}

void LogicalNode::Eval(Runtime& rt, void* out) const { Store(out, static_cast<bool>(Bits(rt))); }

// The right side runs only when the left leaves the result open. For "and", a false left differs
// from isAnd_ and is returned as the result; a true left equals it, and the right side decides.
// For "or" it is the other way round.
uint64_t LogicalNode::Bits(Runtime& rt) const {
    bool left = EvalAs<bool>(*left_, rt);
    if (isAnd_ != left) return left;  // false && ..., true || ...
    return EvalAs<bool>(*right_, rt);
}

// Null means that the operator does not fit the type. UnaryNode relies on these checks, as for
// bool and floating point it does not look at the operator again. Negation is open to unsigned
// types too.
ExprPtr MakeUnary(UnaryOp op, ExprPtr operand, Reds::Position position) {
    const Ty* type = operand->type;
    if (op == UnaryOp::Not) {
        if (type->kind != TyKind::Bool) return nullptr;
        return std::make_unique<UnaryNode<bool>>(type, position, op, std::move(operand));
    }
    if (!type->IsNumeric() || (op == UnaryOp::Complement && !type->IsInteger())) return nullptr;
    return ForNumberKind(type->kind, [&](auto zero) -> ExprPtr {
        return std::make_unique<UnaryNode<decltype(zero)>>(type, position, op, std::move(operand));
    });
}

// Only the chosen branch runs, and it writes straight to out without a temporary.
void ConditionalNode::Eval(Runtime& rt, void* out) const {
    if (EvalAs<bool>(*condition_, rt)) {
        then_->Eval(rt, out);
        return;
    }
    otherwise_->Eval(rt, out);
}

// Two nested choices, first the target and then the source, pick one CastNode for each pair of C++
// types. Both must be numeric, because ForNumberKind would take any other kind for Double.
ExprPtr MakeNumericCast(const Ty* target, ExprPtr operand, Reds::Position position) {
    TyKind from = operand->type->kind;
    return ForNumberKind(target->kind, [&](auto to) {
        return ForNumberKind(from, [&](auto source) -> ExprPtr {
            return std::make_unique<CastNode<decltype(to), decltype(source)>>(target, position, std::move(operand));
        });
    });
}

// Converts between strong and weak. A weak result accepts either kind of operand, but for a strong
// result the operand must be weak: its memory is read as a WeakHandle without a check.
void ReferenceKindNode::Eval(Runtime& rt, void* out) const {
    void* value = ValueOrTemp(rt, *operand_, temp_);
    if (type->kind == TyKind::WeakRef) {
        if (operand_->type->kind == TyKind::WeakRef) {
            *static_cast<WeakHandle*>(out) = *static_cast<const WeakHandle*>(value);
            return;
        }
        *static_cast<WeakHandle*>(out) = WeakHandle(*static_cast<const StrongHandle*>(value));
        return;
    }
    *static_cast<StrongHandle*>(out) = static_cast<const WeakHandle*>(value)->Lock();
}

void AsNode::Eval(Runtime& rt, void* out) const {
    Engine::IScriptable* object = ReferentOf(operand_->type, ValueOrTemp(rt, *operand_, temp_));
    auto& result = *static_cast<StrongHandle*>(out);
    // A null operand or an object of an unrelated class gives null rather than a script error, so
    // scripts can test the outcome with IsDefined. Checking for null first also keeps GetType from
    // being called on nothing.
    if (!object || !object->GetType()->IsA(target_->engine)) {
        result.Reset();
        return;
    }
    result = StrongHandle(object);
}

// A weak reference whose object has ended counts as undefined, because ReferentOf reports it as
// null.
void IsDefinedNode::Eval(Runtime& rt, void* out) const {
    Store(out, ReferentOf(operand_->type, ValueOrTemp(rt, *operand_, temp_)) != nullptr);
}

void NewObjectNode::Eval(Runtime& rt, void* out) const {
    Engine::IScriptable* object = cls_->engine->CreateInstance();
    // Checked before the handle is made, so a class that cannot be instantiated ends the entry
    // with its name and does not pass a null on to the script.
    if (!object) rt.Fail(position, "no instance of " + cls_->fullName + " can be made");
    *static_cast<StrongHandle*>(out) = StrongHandle(object);
}

void NewStructNode::Eval(Runtime& rt, void* out) const {
    char* value = static_cast<char*>(TempOf(rt, temp_));
    // The slot may still hold the struct from an earlier run of this node, for example in a loop.
    // Resetting it gives the fields that have no expression their defaults again; the expressions
    // fill the fields from the first one on.
    ResetValue(type, value);
    for (size_t i = 0; i < fields_.size(); ++i) fields_[i]->Eval(rt, value + type->st->fields[i]->offset);
    // Copied only after the last field has been evaluated, so an expression that reads the
    // destination still finds its old value.
    CopyValue(type, out, value);
}

void ArrayLiteralNode::Eval(Runtime& rt, void* out) const {
    void* array = TempOf(rt, temp_);
    auto* arrayType = static_cast<const Engine::ArrayType*>(type->engine);
    // Empties what an earlier run left in the temporary; otherwise a literal inside a loop would
    // grow with each pass.
    arrayType->Resize(array, 0);
    uint64_t buffer = 0;
    for (size_t i = 0; i < items_.values.size(); ++i) {
        // Primitives have no temporary and share the eight-byte buffer, which is free again as
        // soon as Insert has taken the item. Each insertion goes in at the current end: for [1, 2,
        // 3] at positions 0, 1 and 2.
        void* item = items_.temps[i] ? TempOf(rt, items_.temps[i]) : &buffer;
        items_.values[i]->Eval(rt, item);
        arrayType->Insert(array, static_cast<uint32_t>(i), item);
    }
    CopyValue(type, out, array);
}

// Ids and resource references appear as their 64-bit number. An enumeration shows its name, or its
// number when that value has no name. Kinds without a text form, such as references, structs and
// arrays, give an empty text.
std::string ValueText(const Ty* type, const void* value) {
    switch (type->kind) {
        case TyKind::Bool: return *static_cast<const bool*>(value) ? "true" : "false";
        case TyKind::Int8: return Text::IntText(*static_cast<const int8_t*>(value));
        case TyKind::Int16: return Text::IntText(*static_cast<const int16_t*>(value));
        case TyKind::Int32: return Text::IntText(*static_cast<const int32_t*>(value));
        case TyKind::Int64: return Text::IntText(*static_cast<const int64_t*>(value));
        case TyKind::Uint8: return Text::UintText(*static_cast<const uint8_t*>(value));
        case TyKind::Uint16: return Text::UintText(*static_cast<const uint16_t*>(value));
        case TyKind::Uint32: return Text::UintText(*static_cast<const uint32_t*>(value));
        case TyKind::Uint64:
        case TyKind::TweakDBID:
        case TyKind::ResRef: return Text::UintText(*static_cast<const uint64_t*>(value));
        case TyKind::Float: return Text::FloatText(*static_cast<const float*>(value));
        case TyKind::Double: return Text::DoubleText(*static_cast<const double*>(value));
        case TyKind::String: return *static_cast<const Engine::String*>(value);
        case TyKind::CName: return Names::Text(*static_cast<const Engine::CName*>(value));
        case TyKind::Enum: {
            int64_t number = type->engine ? static_cast<const Engine::EnumType*>(type->engine)->Read(value) : 0;
            std::string_view name = type->engine ? static_cast<const Engine::EnumType*>(type->engine)->NameOf(number) : "";
            return name.empty() ? Text::IntText(number) : std::string(name);
        }
        default: return "";
    }
}

void InterpolationNode::Eval(Runtime& rt, void* out) const {
    // Primitive values land in these stack buffers. Both arrays have kMaxArguments entries, so
    // values_ must not hold more than that.
    uint64_t buffers[kMaxArguments];
    void* pointers[kMaxArguments];
    values_.Evaluate(rt, buffers, pointers);
    // There is always one more piece than there are values: a text with two values has three
    // pieces, joined as piece 0, value 0, piece 1, value 1, piece 2. A piece may be empty but must
    // be present, or pieces_[i + 1] would run past the end.
    Engine::String text = pieces_[0];
    for (size_t i = 0; i < values_.values.size(); ++i) {
        text += ValueText(values_.values[i]->type, pointers[i]);
        text += pieces_[i + 1];
    }
    *static_cast<Engine::String*>(out) = std::move(text);
}

}  // namespace ScriptVM
