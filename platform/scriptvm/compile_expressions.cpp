// Expressions: literals, names, fields, elements, operators, conversions and making values.
#include <cstring>
#include <limits>

#include "platform/engine/resource_path.h"
#include "platform/engine/tweak_db.h"
#include "platform/scriptvm/expr_nodes.h"
#include "platform/scriptvm/function_compiler.h"
#include "platform/scriptvm/names.h"

namespace ScriptVM {
namespace {

using Reds::ExprKind;

// A number literal, maybe negated once.
bool IsNumberLiteral(const Reds::Expr& expr) {
    if (expr.kind == ExprKind::Integer || expr.kind == ExprKind::Float) return true;
    // The kind is tested first because operands[0] may be read only for a Unary. A double minus
    // such as -(-5) holds a Unary inside a Unary, so it is no literal here and compiles as an
    // ordinary negation of -5.
    if (expr.kind != ExprKind::Unary || expr.text != "-") return false;
    return expr.operands[0]->kind == ExprKind::Integer || expr.operands[0]->kind == ExprKind::Float;
}

// Looks through one minus sign: 1.5 and -1.5 count, -1 does not. IsNumberLiteral has by then made
// sure that the Unary is a minus over a number, and not some other operator.
bool IsFloatLiteral(const Reds::Expr& expr) {
    if (expr.kind == ExprKind::Float) return true;
    return IsNumberLiteral(expr) && expr.kind == ExprKind::Unary && expr.operands[0]->kind == ExprKind::Float;
}

template <class T>
uint64_t BitsOf(T value) {
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof(T));
    return bits;
}

// An integer literal: a sign and a magnitude up to 2^63 (or 2^64 - 1 in hexadecimal).
struct IntegerLiteral {
    bool negative;
    uint64_t magnitude;

    // The negative side reaches one further than the positive. For 8 bits the limit is 128, so
    // -128 and 127 fit while 128 does not. For 64 bits the shift is by 63, still within the word.
    bool FitsSigned(int bits) const {
        uint64_t limit = uint64_t{1} << (bits - 1);
        return negative ? magnitude <= limit : magnitude < limit;
    }
    // A minus sign is accepted only on zero. The 64-bit case must be answered before the shift,
    // since shifting a 64-bit value by 64 is undefined; for 8 bits the bound is 256, so 255 is the
    // largest that fits.
    bool FitsUnsigned(int bits) const {
        if (negative) return magnitude == 0;
        return bits == 64 || magnitude < (uint64_t{1} << bits);
    }
    // Negates in unsigned arithmetic, which wraps instead of overflowing, so a magnitude of 2^63
    // is handled too. The result is sign-extended over the whole word whatever the type: -1 as an
    // Int8 gives 64 set bits.
    uint64_t Bits() const { return negative ? uint64_t{0} - magnitude : magnitude; }
    double AsDouble() const { return negative ? -static_cast<double>(magnitude) : static_cast<double>(magnitude); }
};

// CompileNumber deals with Float and Double before asking, so the default serves the 64-bit
// integers. Any other kind would be taken for 64 bits as well.
int WidthOf(TyKind kind) {
    switch (kind) {
        case TyKind::Int8:
        case TyKind::Uint8: return 8;
        case TyKind::Int16:
        case TyKind::Uint16: return 16;
        case TyKind::Int32:
        case TyKind::Uint32: return 32;
        default: return 64;
    }
}

// "&&" and "||" are absent from the table because CompileOperator handles them before it looks
// here. An unlisted spelling gives nullopt, which the caller turns into an error.
std::optional<BinaryOp> BinaryOpOf(std::string_view text) {
    static const std::pair<const char*, BinaryOp> ops[] = {
        {"+", BinaryOp::Add},     {"-", BinaryOp::Sub},           {"*", BinaryOp::Mul},     {"/", BinaryOp::Div},
        {"%", BinaryOp::Mod},     {"&", BinaryOp::And},           {"|", BinaryOp::Or},      {"^", BinaryOp::Xor},
        {"<", BinaryOp::Less},    {"<=", BinaryOp::LessEqual},    {">", BinaryOp::Greater}, {">=", BinaryOp::GreaterEqual},
        {"==", BinaryOp::Equal},  {"!=", BinaryOp::NotEqual},
    };
    for (const auto& [spelling, op] : ops) {
        if (text == spelling) return op;
    }
    return std::nullopt;
}

// Depends on the order of the BinaryOp enumerators: arithmetic and bit operators must come before
// Less, comparisons from Less on. An arithmetic operator added after Less would get a Bool result
// and lose its type hint in CompileOperator.
bool IsComparison(BinaryOp op) { return op >= BinaryOp::Less; }

}  // namespace

// The expected type is a hint for literals and the like, not a promise: the node may come back
// with another type, so a caller that needs an exact one passes the result through Convert.
// Expression statements call CompileExpr directly, because there a Void result is fine.
ExprPtr FunctionCompiler::CompileValue(const Reds::Expr& expr, const Ty* expected) {
    ExprPtr node = CompileExpr(expr, expected);
    if (node->type->kind == TyKind::Void) Fail(expr.position, "this gives no value");
    return node;
}

ExprPtr FunctionCompiler::CompileExpr(const Reds::Expr& expr, const Ty* expected) {
    switch (expr.kind) {
        case ExprKind::Integer:
        case ExprKind::Float: return CompileNumber(expr, expected);
        case ExprKind::String: return std::make_unique<StringConstNode>(Kind(TyKind::String), expr.position, expr.text);
        case ExprKind::Name:
            return std::make_unique<ConstNode>(Kind(TyKind::CName), expr.position, Names::Add(expr.text).hash);
        case ExprKind::Tweak: return std::make_unique<ConstNode>(Kind(TyKind::TweakDBID), expr.position, Engine::TweakDBIdOf(expr.text).value);
        case ExprKind::Resource:
            return std::make_unique<ConstNode>(Kind(TyKind::ResRef), expr.position, Engine::ResourcePathHash(expr.text));
        case ExprKind::Interpolated: return CompileInterpolated(expr);
        case ExprKind::Bool: return std::make_unique<ConstNode>(Kind(TyKind::Bool), expr.position, expr.integer != 0);
        // null gets a type of its own here; Convert later replaces the node with a default value
        // of the reference type that is wanted.
        case ExprKind::Null: return std::make_unique<DefaultNode>(Kind(TyKind::Null), expr.position);
        case ExprKind::Identifier: return CompileIdentifier(expr);
        case ExprKind::This:
            if (function_.kind != FunctionKind::Member) Fail(expr.position, "'this' outside a method");
            return std::make_unique<ThisNode>(names_.program.types.RefTo(function_.cls, false), expr.position);
        // This relies on Fail not returning, as does the end of the function, which has no return
        // statement. If it came back, control would run on into the Member case.
        case ExprKind::Super: Fail(expr.position, "'super' only calls a method");
        case ExprKind::Member: return CompileMember(expr);
        case ExprKind::Call: return CompileCall(expr, expected);
        case ExprKind::Index: return CompileIndex(expr);
        case ExprKind::New: return CompileNew(expr);
        case ExprKind::Array: return CompileArray(expr, expected);
        case ExprKind::Cast: return CompileAs(expr);
        case ExprKind::Unary: return CompileUnary(expr, expected);
        case ExprKind::Binary: return CompileBinary(expr, expected);
        case ExprKind::Conditional: return CompileConditional(expr, expected);
    }
    Fail(expr.position, "an expression the machine does not know");
}

// Allows just three changes: null to a reference, a class to its base, and one kind of reference
// to the other. Numbers are not converted, so an Int32 variable given where a Float is wanted
// fails; a literal works there because CompileNumber already gave it the wanted type.
ExprPtr FunctionCompiler::Convert(ExprPtr node, const Ty* target, Reds::Position position) {
    const Ty* from = node->type;
    // Types are compared by address here and elsewhere in the compiler, so equal types have to
    // share one Ty object.
    if (from == target) return node;
    if (from->kind == TyKind::Null && target->IsReference()) return std::make_unique<DefaultNode>(target, node->position);
    if (from->IsReference() && target->IsReference() && from->cls->IsA(target->cls)) {
        if (from->kind == target->kind) {
            node->type = target;  // the same handle, seen as its base class
            return node;
        }
        // The reference kind changes, between strong and weak, so retyping the node is not enough
        // and a converting node wraps it. The slot is chosen while the node is still held here,
        // before it is moved away.
        const Slot* temp = TempUnlessPlace(*node);
        return std::make_unique<ReferenceKindNode>(target, node->position, std::move(node), temp);
    }
    Fail(position, from->Spell() + " given where " + target->Spell() + " is wanted");
}

// Expects a bare literal or one minus over a literal, and treats any Unary as a minus;
// CompileUnary checks with IsNumberLiteral before calling. Taking sign and digits together is what
// lets the lowest value of a signed type through its range check.
ExprPtr FunctionCompiler::CompileNumber(const Reds::Expr& expr, const Ty* expected) {
    bool negative = expr.kind == ExprKind::Unary;
    const Reds::Expr& literal = negative ? *expr.operands[0] : expr;
    if (literal.kind == ExprKind::Float) {
        double number = negative ? -literal.number : literal.number;
        // A literal with a fraction becomes a Double only on request and otherwise a Float, even
        // if an integer is expected. So 1.5 for an Int32 is not rounded but refused later by
        // Convert.
        if (expected && expected->kind == TyKind::Double) return std::make_unique<ConstNode>(expected, expr.position, BitsOf(number));
        return std::make_unique<ConstNode>(Kind(TyKind::Float), expr.position, BitsOf(static_cast<float>(number)));
    }
    // An integer literal takes the numeric type the context asks for.
    IntegerLiteral value{negative, static_cast<uint64_t>(literal.integer)};
    const Ty* type = expected && expected->IsNumeric() ? expected : nullptr;
    // Without a numeric hint the literal is an Int32 if it fits and an Int64 if not: 2147483647
    // and -2147483648 stay Int32, 2147483648 becomes Int64.
    if (!type) type = value.FitsSigned(32) ? Kind(TyKind::Int32) : Kind(TyKind::Int64);
    if (type->kind == TyKind::Float) return std::make_unique<ConstNode>(type, expr.position, BitsOf(static_cast<float>(value.AsDouble())));
    if (type->kind == TyKind::Double) return std::make_unique<ConstNode>(type, expr.position, BitsOf(value.AsDouble()));
    int width = WidthOf(type->kind);
    // The range is checked against the chosen type, so 300 for a Uint8 (300 < 256 is false) or -1
    // for a Uint32 is a compile error and is not cut down to fit.
    bool fits = type->IsSigned() ? value.FitsSigned(width) : value.FitsUnsigned(width);
    if (!fits) Fail(expr.position, "the number does not fit into " + type->Spell());
    return std::make_unique<ConstNode>(type, expr.position, value.Bits());
}

// Follows the lookup order of CompileIdentifier: a local hides a type of the same name, and so
// does a field inside a method. In a static function a field does not hide the type, since it
// could not be used there anyway.
bool FunctionCompiler::NamesType(const Reds::Expr& expr) const {
    if (expr.kind != ExprKind::Identifier || FindLocal(expr.text)) return false;
    if (function_.kind == FunctionKind::Member && function_.cls->FindField(expr.text)) return false;
    return names_.Class(expr.text, file_) || names_.Struct(expr.text, file_) || names_.Enum(expr.text, file_);
}

ExprPtr FunctionCompiler::ThisField(const FieldInfo* field, Reds::Position position) {
    // The null base and null slot mark a field of the object the method runs on; CompileMember
    // passes a compiled base instead.
    return std::make_unique<ObjectFieldNode>(field->type, position, nullptr, nullptr, field);
}

// Locals are looked up before fields, so a local or parameter hides a field of the same name. A
// slot marked indirect needs an OutParameterNode, because the plain LocalNode is for slots that
// are used directly.
ExprPtr FunctionCompiler::CompileIdentifier(const Reds::Expr& expr) {
    if (const Local* local = FindLocal(expr.text)) {
        if (local->slot->indirect) return std::make_unique<OutParameterNode>(local->slot->type, expr.position, local->slot);
        return std::make_unique<LocalNode>(local->slot->type, expr.position, local->slot);
    }
    // cls must be tested before the lookup, as it can be null. A static function also has a class,
    // which is why finding a field there still needs the check for a Member function.
    if (function_.cls) {
        if (FieldInfo* field = function_.cls->FindField(expr.text)) {
            if (function_.kind != FunctionKind::Member) Fail(expr.position, "field " + expr.text + " in a static function");
            return ThisField(field, expr.position);
        }
    }
    if (NamesType(expr)) Fail(expr.position, expr.text + " is a type, not a value");
    Fail(expr.position, "unknown name " + expr.text);
}

ExprPtr FunctionCompiler::CompileMember(const Reds::Expr& expr) {
    const Reds::Expr& baseExpr = *expr.operands[0];
    // Type names must be sorted out before the base is compiled, since CompileIdentifier rejects a
    // type used as a value. What remains is an enumeration's constant, folded to its number at
    // once.
    if (NamesType(baseExpr)) {
        if (EnumInfo* en = names_.Enum(baseExpr.text, file_)) {
            std::optional<int64_t> value = en->ValueOf(expr.text);
            if (!value) Fail(expr.position, en->fullName + " has no value " + expr.text);
            return std::make_unique<ConstNode>(names_.program.types.EnumTy(en), expr.position, static_cast<uint64_t>(*value));
        }
        Fail(expr.position, baseExpr.text + "." + expr.text + " is no value (only functions are static)");
    }
    ExprPtr base = CompileValue(baseExpr, nullptr);
    const Ty* type = base->type;
    if (type->kind == TyKind::Struct) {
        FieldInfo* field = type->st->FindField(expr.text);
        if (!field) Fail(expr.position, type->Spell() + " has no field " + expr.text);
        // A base that is no place, such as a call's result, may need a slot to live in while its
        // field is read. The slot is asked for before the move, which leaves base null.
        const Slot* temp = TempUnlessPlace(*base);
        return std::make_unique<StructFieldNode>(field->type, expr.position, std::move(base), temp, field);
    }
    if (type->IsReference()) {
        FieldInfo* field = type->cls->FindField(expr.text);
        if (!field) Fail(expr.position, type->cls->fullName + " has no field " + expr.text);
        const Slot* temp = TempUnlessPlace(*base);
        return std::make_unique<ObjectFieldNode>(field->type, expr.position, std::move(base), temp, field);
    }
    Fail(expr.position, type->Spell() + " has no fields");
}

ExprPtr FunctionCompiler::CompileIndex(const Reds::Expr& expr) {
    ExprPtr array = CompileValue(*expr.operands[0], nullptr);
    if (array->type->kind != TyKind::Array) Fail(expr.position, array->type->Spell() + " has no elements");
    // The Int32 hint only steers literals; an index of another integer type is taken as it is,
    // without conversion. Just the type is checked here, not whether the index lies within the
    // array.
    ExprPtr index = CompileValue(*expr.operands[1], Kind(TyKind::Int32));
    if (!index->type->IsInteger()) Fail(expr.operands[1]->position, "an index is an integer");
    const Ty* element = array->type->element;
    const Slot* temp = TempUnlessPlace(*array);
    return std::make_unique<IndexNode>(element, expr.position, std::move(array), temp, std::move(index));
}

ExprPtr FunctionCompiler::CompileNew(const Reds::Expr& expr) {
    const Ty* type = names_.TypeOf(expr.types[0]);
    if (type->kind == TyKind::Ref) {
        ClassInfo* cls = type->cls;
        if (!expr.operands.empty()) Fail(expr.position, "new " + cls->fullName + "() takes no arguments");
        // The engine's class is consulted only for classes of engine origin; the short circuit
        // keeps the pointer from being used for the others.
        bool makes = cls->origin != Origin::Engine || cls->engine->CanCreateInstances();
        if (cls->isAbstract || !makes) Fail(expr.position, "no instance of " + cls->fullName + " can be made");
        return std::make_unique<NewObjectNode>(type, expr.position, cls);
    }
    if (type->kind != TyKind::Struct) Fail(expr.position, "new makes an object or a struct, not a " + type->Spell());
    const auto& fields = type->st->fields;
    // A struct is made with no values or with all of them: with three fields, 0 or 3 operands pass
    // and 1, 2 or 4 fail. This check also keeps fields[i] below within bounds.
    if (!expr.operands.empty() && expr.operands.size() != fields.size()) {
        Fail(expr.position, "new " + type->Spell() + " takes all " + std::to_string(fields.size()) + " fields in order");
    }
    std::vector<ExprPtr> values;
    for (size_t i = 0; i < expr.operands.size(); ++i) {
        values.push_back(Convert(CompileValue(*expr.operands[i], fields[i]->type), fields[i]->type, expr.operands[i]->position));
    }
    return std::make_unique<NewStructNode>(type, expr.position, std::move(values), NewTemp(type));
}

// The element type comes from the expected array type or else from the first item, and the later
// items must convert to it. Without a hint [2.5, 1] is an array of Float, but [1, 2.5] fails
// because 1 has already settled on Int32.
ExprPtr FunctionCompiler::CompileArray(const Reds::Expr& expr, const Ty* expected) {
    const Ty* element = expected && expected->kind == TyKind::Array ? expected->element : nullptr;
    std::vector<ExprPtr> items;
    for (const auto& operand : expr.operands) {
        ExprPtr item = CompileValue(*operand, element);
        if (!element) element = item->type;
        items.push_back(Convert(std::move(item), element, operand->position));
    }
    // Reached without an element type by an empty array with no hint, and with the Null type by
    // one holding nothing but nulls.
    if (!element || element->kind == TyKind::Null) Fail(expr.position, "the array's element type is not known here");
    const Ty* type = names_.program.types.ArrayOf(element);
    return std::make_unique<ArrayLiteralNode>(type, expr.position, MakeValues(std::move(items)), NewTemp(type));
}

ExprPtr FunctionCompiler::CompileAs(const Reds::Expr& expr) {
    ExprPtr operand = CompileValue(*expr.operands[0], nullptr);
    if (!operand->type->IsReference()) Fail(expr.position, "'as' takes a reference, not a " + operand->type->Spell());
    const Ty* target = names_.TypeOf(expr.types[0]);
    if (!target->IsReference()) Fail(expr.types[0].position, "'as' gives a class");
    // The false asks for a strong reference, so the result is strong even when the operand or the
    // written type is weak. Whether the two classes are related is not checked at compile time.
    const Ty* result = names_.program.types.RefTo(target->cls, false);
    const Slot* temp = TempUnlessPlace(*operand);
    return std::make_unique<AsNode>(result, expr.position, std::move(operand), temp, target->cls);
}

ExprPtr FunctionCompiler::CompileUnary(const Reds::Expr& expr, const Ty* expected) {
    // Literals go first so that the minus belongs to the number: -128 fits an Int8, while
    // compiling 128 on its own with that hint would fail.
    if (IsNumberLiteral(expr)) return CompileNumber(expr, expected);
    UnaryOp op = expr.text == "!" ? UnaryOp::Not : expr.text == "-" ? UnaryOp::Negate : UnaryOp::Complement;
    ExprPtr operand = CompileValue(*expr.operands[0], expected);
    // Spelled out now because the operand is moved into MakeUnary, which returns null when the
    // operator does not suit the type.
    std::string spelled = operand->type->Spell();
    ExprPtr node = MakeUnary(op, std::move(operand), expr.position);
    if (!node) Fail(expr.position, "operator " + expr.text + " does not apply to " + spelled);
    return node;
}

ExprPtr FunctionCompiler::CompileBinary(const Reds::Expr& expr, const Ty* expected) {
    return CompileOperator(expr.text, *expr.operands[0], *expr.operands[1], expr.position, expected);
}

// Compiles both sides, brings them to one type and builds the node. The operands come in
// separately because CompileAssign also uses this for a op= b, where no Binary expression exists.
ExprPtr FunctionCompiler::CompileOperator(const std::string& text, const Reds::Expr& leftExpr, const Reds::Expr& rightExpr,
                                          Reds::Position position, const Ty* expected) {
    if (text == "&&" || text == "||") {
        ExprPtr left = Convert(CompileValue(leftExpr, Kind(TyKind::Bool)), Kind(TyKind::Bool), leftExpr.position);
        ExprPtr right = Convert(CompileValue(rightExpr, Kind(TyKind::Bool)), Kind(TyKind::Bool), rightExpr.position);
        return std::make_unique<LogicalNode>(Kind(TyKind::Bool), position, text == "&&", std::move(left), std::move(right));
    }
    std::optional<BinaryOp> op = BinaryOpOf(text);
    if (!op) Fail(position, "unknown operator " + text);
    // A literal takes its type from the other side.
    const Ty* hint = IsComparison(*op) ? nullptr : expected;
    bool leftLiteral = IsNumberLiteral(leftExpr);
    bool rightLiteral = IsNumberLiteral(rightExpr);
    ExprPtr left, right;
    // The side that is no literal is compiled first and lends its type: in 1 + x with an Int64 x,
    // the 1 becomes an Int64. The nodes still go to MakeBinary in their written order.
    if (leftLiteral && !rightLiteral) {
        right = CompileValue(rightExpr, hint);
        left = CompileValue(leftExpr, right->type);
    } else if (leftLiteral) {
        // With two literals, a numeric hint wins, then Float if either has a fraction, so 1 + 2.5
        // is a Float sum. Otherwise the left one decides and the right must fit: 1 + 3000000000
        // fails, as 1 is an Int32.
        bool anyFloat = IsFloatLiteral(leftExpr) || IsFloatLiteral(rightExpr);
        const Ty* type = hint && hint->IsNumeric() ? hint : anyFloat ? Kind(TyKind::Float) : nullptr;
        left = CompileValue(leftExpr, type);
        right = CompileValue(rightExpr, left->type);
    } else {
        left = CompileValue(leftExpr, nullptr);
        right = CompileValue(rightExpr, left->type);
    }
    if (left->type != right->type) {
        // A null on either side is let through unconverted; MakeBinary then decides whether the
        // operator takes it.
        if (right->type->kind != TyKind::Null && left->type->kind != TyKind::Null) {
            if (right->type->IsReference() && left->type->IsReference()) {
                // The side with the derived class is viewed as the other's base class. It keeps
                // its own strong or weak kind, so Convert only retypes the node, and a strong and
                // a weak reference can still meet in MakeBinary.
                if (right->type->cls->IsA(left->type->cls)) {
                    right = Convert(std::move(right), names_.program.types.RefTo(left->type->cls, right->type->kind == TyKind::WeakRef), rightExpr.position);
                } else if (left->type->cls->IsA(right->type->cls)) {
                    left = Convert(std::move(left), names_.program.types.RefTo(right->type->cls, left->type->kind == TyKind::WeakRef), leftExpr.position);
                } else {
                    Fail(position, "no comparison of " + left->type->Spell() + " and " + right->type->Spell());
                }
            } else {
                Fail(position, "operator " + text + " takes two of one type, not " + left->type->Spell() + " and " +
                                        right->type->Spell());
            }
        }
    }
    // For null == x the type must come from x, since Null says nothing about the operands.
    const Ty* operand = left->type->kind == TyKind::Null ? right->type : left->type;
    if (operand->kind == TyKind::Struct) Fail(position, "structs compare only through Equals");
    const Ty* result = IsComparison(*op) ? Kind(TyKind::Bool) : operand;
    const Slot* leftTemp = TempUnlessPlace(*left);
    const Slot* rightTemp = TempUnlessPlace(*right);
    std::string spelled = operand->Spell();
    ExprPtr node = MakeBinary(*op, result, std::move(left), std::move(right), position, leftTemp, rightTemp);
    if (!node) Fail(position, "operator " + text + " does not apply to " + spelled);
    return node;
}

ExprPtr FunctionCompiler::CompileConditional(const Reds::Expr& expr, const Ty* expected) {
    ExprPtr condition = Convert(CompileValue(*expr.operands[0], Kind(TyKind::Bool)), Kind(TyKind::Bool), expr.position);
    ExprPtr then = CompileValue(*expr.operands[1], expected);
    // Without an outer hint the first branch guides the second: c ? 2.5 : 1 makes the 1 a Float,
    // while c ? 1 : 2.5 fails because 2.5 cannot become an Int32.
    ExprPtr otherwise = CompileValue(*expr.operands[2], expected ? expected : then->type);
    const Ty* type = then->type;
    if (type->kind == TyKind::Null) type = otherwise->type;
    // Aiming both branches at the expected reference lets them be two unrelated subclasses of it.
    // Without this the second branch would have to convert to the class of the first.
    if (expected && expected->IsReference() && (then->type->IsReference() || then->type->kind == TyKind::Null)) type = expected;
    then = Convert(std::move(then), type, expr.operands[1]->position);
    otherwise = Convert(std::move(otherwise), type, expr.operands[2]->position);
    return std::make_unique<ConditionalNode>(type, expr.position, std::move(condition), std::move(then), std::move(otherwise));
}

ExprPtr FunctionCompiler::CompileInterpolated(const Reds::Expr& expr) {
    std::vector<ExprPtr> values;
    for (const auto& operand : expr.operands) {
        ExprPtr value = CompileValue(*operand, nullptr);
        // Refused here at compile time, so objects, structs and arrays do not reach the node that
        // builds the text.
        if (!value->type->IsPrimitive() && value->type->kind != TyKind::String) {
            Fail(operand->position, value->type->Spell() + " has no text");
        }
        values.push_back(std::move(value));
    }
    return std::make_unique<InterpolationNode>(Kind(TyKind::String), expr.position, expr.pieces, MakeArguments(std::move(values)));
}

}  // namespace ScriptVM
