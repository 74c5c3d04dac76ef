#pragma once
// The machine's built-in functions: text, numbers, arrays and the generic ones (IsDefined,
// Cast, IntEnum, EnumInt, Equals). The declaration files declare them as global natives; the
// machine runs them itself, so they are neither engine calls nor recorded.
#include <optional>
#include <string_view>
#include <vector>

#include "platform/scriptvm/nodes.h"

namespace ScriptVM {

using IntrinsicBody = void (*)(Runtime& rt, void* const* arguments, void* out, Reds::Position position);

// A built-in with fixed parameter and result types. TyKind::Void as a parameter kind stands for
// any integer type (IntToString); TyKind::Array as the result for array<String> (StrSplit).
struct FixedIntrinsic {
    const char* name;
    std::vector<TyKind> params;
    TyKind result;
    IntrinsicBody body;
};

const FixedIntrinsic* FindFixedIntrinsic(std::string_view name);

enum class ArrayOp : uint8_t { Size, Push, Pop, Clear, Contains, Remove, Erase, Insert, Resize, Last };
std::optional<ArrayOp> FindArrayIntrinsic(std::string_view name);
// Whether the operation changes the array it is given (which must then be storage).
bool ChangesArray(ArrayOp op);

enum class GenericIntrinsic : uint8_t { IsDefined, Cast, IntEnum, EnumInt, Equals };
std::optional<GenericIntrinsic> FindGenericIntrinsic(std::string_view name);

bool IsIntrinsic(std::string_view name);

class FixedIntrinsicNode final : public ExprNode {
public:
    FixedIntrinsicNode(const Ty* type, Reds::Position position, Arguments arguments, IntrinsicBody body)
        : ExprNode(type, position), arguments_(std::move(arguments)), body_(body) {}
    void Eval(Runtime& rt, void* out) const override;

private:
    Arguments arguments_;
    IntrinsicBody body_;
};

// An array built-in: the array (storage for the ones that change it, else a value in a
// temporary) and the other arguments.
class ArrayIntrinsicNode final : public ExprNode {
public:
    ArrayIntrinsicNode(const Ty* type, Reds::Position position, ArrayOp op, ExprPtr array, const Slot* arrayTemp,
                       Arguments arguments)
        : ExprNode(type, position), op_(op), array_(std::move(array)), arrayTemp_(arrayTemp),
          arguments_(std::move(arguments)) {}
    void Eval(Runtime& rt, void* out) const override;

private:
    ArrayOp op_;
    ExprPtr array_;
    const Slot* arrayTemp_;
    Arguments arguments_;
};

// Equals(a, b): values equal field by field, element by element; objects by identity.
class EqualsNode final : public ExprNode {
public:
    EqualsNode(const Ty* type, Reds::Position position, Arguments arguments)
        : ExprNode(type, position), arguments_(std::move(arguments)) {}
    void Eval(Runtime& rt, void* out) const override;

private:
    Arguments arguments_;
};

// EnumInt(e) (an Int64) and IntEnum<E>(i).
class EnumConversionNode final : public ExprNode {
public:
    EnumConversionNode(const Ty* type, Reds::Position position, ExprPtr operand)
        : ExprNode(type, position), operand_(std::move(operand)) {}
    void Eval(Runtime& rt, void* out) const override;

private:
    ExprPtr operand_;
};

bool ValuesEqual(const Ty* type, const void* a, const void* b);

}  // namespace ScriptVM
