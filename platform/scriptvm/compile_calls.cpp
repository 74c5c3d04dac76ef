// Calls: methods (virtual), statics, globals, super, wrappedMethod and the built-ins.
#include "platform/engine/value_types.h"
#include "platform/scriptvm/call_nodes.h"
#include "platform/scriptvm/expr_nodes.h"
#include "platform/scriptvm/function_compiler.h"
#include "platform/scriptvm/intrinsics.h"
#include "platform/scriptvm/text_functions.h"

namespace ScriptVM {
namespace {

using Reds::ExprKind;

// Reads eight bytes through the untyped pointer, so the argument must already be an Int64;
// CompileIntrinsic casts narrower integers before it picks this body. It assigns to out, which
// must therefore hold a constructed string.
void IntegerText(Runtime&, void* const* arguments, void* out, Reds::Position) {
    *static_cast<Engine::String*>(out) = Text::IntText(*static_cast<const int64_t*>(arguments[0]));
}

// Kept apart from IntegerText because the upper half of the unsigned range would read as negative
// there: 18446744073709551615 would come out as -1.
void UnsignedText(Runtime&, void* const* arguments, void* out, Reds::Position) {
    *static_cast<Engine::String*>(out) = Text::UintText(*static_cast<const uint64_t*>(arguments[0]));
}

// The callee is operand 0 and the arguments follow it, so f(a, b) has three operands and two
// arguments. ArgumentAt skips the callee in the same way.
size_t ArgumentCount(const Reds::Expr& call) { return call.operands.size() - 1; }

const Reds::Expr& ArgumentAt(const Reds::Expr& call, size_t index) { return *call.operands[index + 1]; }

}  // namespace

// Gives exactly one node per parameter, in order, whatever the call left out. With three
// parameters of which two are required, f(a, b) yields two values and a DefaultNode, while one
// argument or four fail.
std::vector<ExprPtr> FunctionCompiler::CompileArguments(const FunctionInfo& function, const Reds::Expr& call) {
    size_t given = ArgumentCount(call);
    if (given < function.RequiredParams() || given > function.params.size()) {
        Fail(call.position, function.DisplayName() + " takes " + std::to_string(function.params.size()) + " arguments, not " +
                                std::to_string(given));
    }
    std::vector<ExprPtr> values;
    for (size_t i = 0; i < function.params.size(); ++i) {
        const Ty* type = function.params[i].type;
        if (i >= given) {
            values.push_back(std::make_unique<DefaultNode>(type, call.position));
            continue;
        }
        const Reds::Expr& argument = ArgumentAt(call, i);
        ExprPtr value = CompileValue(argument, type);
        // The callee writes its result through an out argument, so it must be a place of exactly
        // the parameter's type; a converted value would be a temporary, and the result would be
        // lost with it. Types are compared by pointer, which works because equal types share one
        // Ty.
        if (function.params[i].out && (!value->IsPlace() || value->type != type)) {
            Fail(argument.position, "the out argument " + function.params[i].name + " is a variable, a field or an element of type " +
                                        type->Spell());
        }
        values.push_back(Convert(std::move(value), type, argument.position));
    }
    return values;
}

// Picks the node by the function's body. An intrinsic is compiled in place, without an expected
// type; a script body is called through ScriptCallNode with the bare argument nodes; any other
// goes through the engine with its arguments packed by MakeArguments.
ExprPtr FunctionCompiler::CallStatic(const FunctionInfo& function, const Reds::Expr& call) {
    if (function.body == BodyKind::Intrinsic) return CompileIntrinsic(function.name, call, nullptr);
    std::vector<ExprPtr> arguments = CompileArguments(function, call);
    if (function.body == BodyKind::Script) {
        return std::make_unique<ScriptCallNode>(function.result, call.position, &function, nullptr, nullptr, std::move(arguments));
    }
    return std::make_unique<FunctionCallNode>(function.result, call.position, &function, FunctionCallNode::Target::Engine, false,
                                              MakeArguments(std::move(arguments), &function));
}

// A method on an object (null receiver: `this`), found on the object's class when it runs.
ExprPtr FunctionCompiler::CallFunction(const FunctionInfo& function, const Reds::Expr& call, ExprPtr receiver) {
    // Settled while receiver still holds its node, which is moved away below. A value that isn't a
    // place needs a slot to live in during the call; `this` needs none.
    const Slot* temp = receiver ? TempUnlessPlace(*receiver) : nullptr;
    std::vector<ExprPtr> arguments = CompileArguments(function, call);
    return std::make_unique<MethodCallNode>(function.result, call.position, &function, std::move(receiver), temp,
                                            MakeArguments(std::move(arguments), &function));
}

// A bare name is tried as wrappedMethod, local variable, method, static of the class, global and
// then built-in, and the first match decides, so a class's method hides a global of the same name.
// A name after a dot is looked up by what stands before it: super, a type, or else a value.
ExprPtr FunctionCompiler::CompileCall(const Reds::Expr& expr, const Ty* expected) {
    const Reds::Expr& callee = *expr.operands[0];
    if (callee.kind == ExprKind::Identifier) {
        const std::string& name = callee.text;
        if (name == "wrappedMethod") {
            if (function_.annotation != Reds::AnnotationKind::WrapMethod) Fail(expr.position, "wrappedMethod outside a @wrapMethod");
            // Checked against the wrapper's own signature, as the function it wraps takes the same
            // parameters and gives the same result. Which function runs isn't fixed here: the
            // Wrapped target leaves that to the call, and the commit sets it as the hook's
            // previous.
            std::vector<ExprPtr> arguments = CompileArguments(function_, expr);
            return std::make_unique<FunctionCallNode>(function_.result, expr.position, &function_, FunctionCallNode::Target::Wrapped,
                                                      function_.kind == FunctionKind::Member, MakeArguments(std::move(arguments), &function_));
        }
        // A local hides functions of its name, so calling it is an error; the search doesn't go on
        // to a method or global.
        if (FindLocal(name)) Fail(callee.position, name + " is a variable, not a function");
        if (function_.cls) {
            if (FunctionInfo* method = function_.cls->FindMethod(name)) {
                // A bare method name means a call on `this`, which a static function lacks. It
                // fails here even if a global of the same name exists.
                if (function_.kind != FunctionKind::Member) Fail(callee.position, "method " + name + " in a static function");
                return CallFunction(*method, expr, nullptr);
            }
            if (FunctionInfo* method = function_.cls->FindStatic(name)) return CallStatic(*method, expr);
        }
        // Globals come before built-ins, so a program's own global takes precedence over a
        // built-in of its name.
        if (FunctionInfo* global = names_.Global(name, file_)) return CallStatic(*global, expr);
        if (IsIntrinsic(name)) return CompileIntrinsic(name, expr, expected);
        Fail(callee.position, "unknown function " + name);
    }
    if (callee.kind != ExprKind::Member) Fail(callee.position, "only functions can be called");
    const std::string& name = callee.text;
    const Reds::Expr& target = *callee.operands[0];
    if (target.kind == ExprKind::Super) {
        if (function_.kind != FunctionKind::Member || !function_.cls->parent) Fail(target.position, "'super' needs a parent class");
        // The search starts at the parent, passing over an override in the class itself. The
        // parent also goes to the node as its last argument, which CallFunction leaves out, since
        // there the object's class decides.
        FunctionInfo* method = function_.cls->parent->FindMethod(name);
        if (!method) Fail(callee.position, function_.cls->parent->fullName + " has no method " + name);
        std::vector<ExprPtr> arguments = CompileArguments(*method, expr);
        return std::make_unique<MethodCallNode>(method->result, expr.position, method, nullptr, nullptr,
                                                MakeArguments(std::move(arguments), method), function_.cls->parent);
    }
    // Must come before the target is compiled as a value, because a type name has none. Classes
    // are tried before structs, and a type that is neither ends in the failure below.
    if (NamesType(target)) {
        if (ClassInfo* cls = names_.Class(target.text, file_)) {
            FunctionInfo* method = cls->FindStatic(name);
            if (!method) Fail(callee.position, cls->fullName + " has no static function " + name);
            return CallStatic(*method, expr);
        }
        if (StructInfo* st = names_.Struct(target.text, file_)) {
            auto found = st->statics.find(name);
            if (found == st->statics.end()) Fail(callee.position, st->fullName + " has no static function " + name);
            return CallStatic(*found->second, expr);
        }
        Fail(callee.position, target.text + " has no functions");
    }
    ExprPtr receiver = CompileValue(target, nullptr);
    // Only a reference has a class to search, and the lookup below reads type->cls, so a number, a
    // struct or an array has to stop here.
    if (!receiver->type->IsReference()) Fail(callee.position, receiver->type->Spell() + " has no methods");
    FunctionInfo* method = receiver->type->cls->FindMethod(name);
    if (!method) Fail(callee.position, receiver->type->cls->fullName + " has no method " + name);
    return CallFunction(*method, expr, std::move(receiver));
}

// The name must be a known built-in. Array and generic ones go first, as their types depend on the
// arguments or on <T>; the rest have a fixed signature in a table.
ExprPtr FunctionCompiler::CompileIntrinsic(std::string_view name, const Reds::Expr& call, const Ty* expected) {
    (void)expected;
    if (FindArrayIntrinsic(name)) return CompileArrayIntrinsic(name, call);
    if (FindGenericIntrinsic(name)) return CompileGenericIntrinsic(name, call);
    const FixedIntrinsic* intrinsic = FindFixedIntrinsic(name);
    if (ArgumentCount(call) != intrinsic->params.size()) {
        Fail(call.position, std::string(name) + " takes " + std::to_string(intrinsic->params.size()) + " arguments");
    }
    // Handled apart from the table's conversion because it takes any integer type. A Uint64 keeps
    // its type and the others widen to Int64, which holds all their values: an Int32 of -5 becomes
    // an Int64 of -5 and prints as such.
    if (name == "IntToString") {
        ExprPtr value = CompileValue(ArgumentAt(call, 0), nullptr);
        if (!value->type->IsInteger()) Fail(call.position, "IntToString takes an integer, not a " + value->type->Spell());
        bool unsignedWide = value->type->kind == TyKind::Uint64;
        const Ty* wide = Kind(unsignedWide ? TyKind::Uint64 : TyKind::Int64);
        if (value->type != wide) value = MakeNumericCast(wide, std::move(value), call.position);
        std::vector<ExprPtr> values;
        values.push_back(std::move(value));
        return std::make_unique<FixedIntrinsicNode>(Kind(TyKind::String), call.position, MakeArguments(std::move(values)),
                                                    unsignedWide ? &UnsignedText : &IntegerText);
    }
    std::vector<ExprPtr> values;
    for (size_t i = 0; i < intrinsic->params.size(); ++i) {
        // The parameter's type serves twice: as the hint for compiling the argument and as the
        // type it is then converted to.
        const Ty* type = Kind(intrinsic->params[i]);
        values.push_back(Convert(CompileValue(ArgumentAt(call, i), type), type, ArgumentAt(call, i).position));
    }
    // The table can say only that the result is an array, not of what; here that means an array of
    // strings.
    const Ty* result = intrinsic->result == TyKind::Array ? names_.program.types.ArrayOf(Kind(TyKind::String)) : Kind(intrinsic->result);
    return std::make_unique<FixedIntrinsicNode>(result, call.position, MakeArguments(std::move(values)), intrinsic->body);
}

ExprPtr FunctionCompiler::CompileArrayIntrinsic(std::string_view name, const Reds::Expr& call) {
    ArrayOp op = *FindArrayIntrinsic(name);
    // Indexed by the numeric value of ArrayOp and counting the array itself, so a new operation
    // needs its entry at the matching position. The one 3 is for Insert: array, index and element.
    static const size_t kCounts[] = {1, 2, 1, 1, 2, 2, 2, 3, 2, 1};  // by ArrayOp
    size_t wanted = kCounts[static_cast<size_t>(op)];
    if (ArgumentCount(call) != wanted) Fail(call.position, std::string(name) + " takes " + std::to_string(wanted) + " arguments");
    ExprPtr array = CompileValue(ArgumentAt(call, 0), nullptr);
    if (array->type->kind != TyKind::Array) Fail(call.position, std::string(name) + " takes an array, not a " + array->type->Spell());
    // An operation that changes the array needs a place to change; on a temporary the change would
    // vanish with it. Operations that only read, such as Size, also accept a value, held in the
    // temp slot below.
    if (ChangesArray(op) && !array->IsPlace()) Fail(call.position, std::string(name) + " changes the array: give it a variable or field");
    const Ty* element = array->type->element;
    std::vector<ExprPtr> rest;
    // Index 0 is the array, so argument(1, ...) compiles the first one after it. Nodes land in
    // rest in the order of these calls, so Insert must ask for its index before its element.
    auto argument = [&](size_t index, const Ty* type) {
        rest.push_back(Convert(CompileValue(ArgumentAt(call, index), type), type, ArgumentAt(call, index).position));
    };
    // Stays Void for operations that set no result: Push, Insert, Resize and Clear.
    const Ty* result = Kind(TyKind::Void);
    switch (op) {
        case ArrayOp::Size: result = Kind(TyKind::Int32); break;
        case ArrayOp::Pop:
        case ArrayOp::Last: result = element; break;
        case ArrayOp::Push: argument(1, element); break;
        case ArrayOp::Contains:
        case ArrayOp::Remove:
            argument(1, element);
            result = Kind(TyKind::Bool);
            break;
        case ArrayOp::Erase:
            argument(1, Kind(TyKind::Int32));
            result = Kind(TyKind::Bool);
            break;
        case ArrayOp::Insert:
            argument(1, Kind(TyKind::Int32));
            argument(2, element);
            break;
        case ArrayOp::Resize: argument(1, Kind(TyKind::Int32)); break;
        case ArrayOp::Clear: break;
    }
    // A statement of its own, because the next one moves array away and C++ doesn't fix the order
    // in which arguments are evaluated.
    const Slot* temp = TempUnlessPlace(*array);
    return std::make_unique<ArrayIntrinsicNode>(result, call.position, op, std::move(array), temp, MakeArguments(std::move(rest)));
}

ExprPtr FunctionCompiler::CompileGenericIntrinsic(std::string_view name, const Reds::Expr& call) {
    GenericIntrinsic op = *FindGenericIntrinsic(name);
    size_t wanted = op == GenericIntrinsic::Equals ? 2 : 1;
    if (ArgumentCount(call) != wanted) Fail(call.position, std::string(name) + " takes " + std::to_string(wanted) + " arguments");
    // Only these two take a type in angle brackets. The check below demands exactly one, so target
    // is set in their cases and null in the others.
    bool typed = op == GenericIntrinsic::Cast || op == GenericIntrinsic::IntEnum;
    if (typed && call.types.size() != 1) Fail(call.position, std::string(name) + "<T> names its type");
    const Ty* target = typed ? names_.TypeOf(call.types[0]) : nullptr;
    switch (op) {
        case GenericIntrinsic::IsDefined: {
            ExprPtr value = CompileValue(ArgumentAt(call, 0), nullptr);
            if (!value->type->IsReference()) Fail(call.position, "IsDefined takes a reference, not a " + value->type->Spell());
            const Slot* temp = TempUnlessPlace(*value);
            return std::make_unique<IsDefinedNode>(Kind(TyKind::Bool), call.position, std::move(value), temp);
        }
        case GenericIntrinsic::Cast: {
            ExprPtr value = CompileValue(ArgumentAt(call, 0), nullptr);
            if (!target->IsNumeric() || !value->type->IsNumeric()) {
                Fail(call.position, "Cast converts between numbers, not " + value->type->Spell() + " to " + target->Spell());
            }
            // A cast to the type the value already has adds no node; the operand itself is
            // returned.
            if (value->type == target) return value;
            return MakeNumericCast(target, std::move(value), call.position);
        }
        case GenericIntrinsic::IntEnum: {
            if (target->kind != TyKind::Enum) Fail(call.position, "IntEnum<E> gives an enumeration, not a " + target->Spell());
            // Int64 is only a hint to CompileValue, so the type is checked again and any other
            // integer type is cast; the conversion node takes an Int64.
            ExprPtr value = CompileValue(ArgumentAt(call, 0), Kind(TyKind::Int64));
            if (!value->type->IsInteger()) Fail(call.position, "IntEnum takes an integer, not a " + value->type->Spell());
            if (value->type->kind != TyKind::Int64) value = MakeNumericCast(Kind(TyKind::Int64), std::move(value), call.position);
            return std::make_unique<EnumConversionNode>(target, call.position, std::move(value));
        }
        case GenericIntrinsic::EnumInt: {
            ExprPtr value = CompileValue(ArgumentAt(call, 0), nullptr);
            if (value->type->kind != TyKind::Enum) Fail(call.position, "EnumInt takes an enumeration value, not a " + value->type->Spell());
            // The same node as IntEnum with the types turned round: there it goes from Int64 to
            // the enumeration, here from the enumeration to Int64.
            return std::make_unique<EnumConversionNode>(Kind(TyKind::Int64), call.position, std::move(value));
        }
        case GenericIntrinsic::Equals: {
            ExprPtr left = CompileValue(ArgumentAt(call, 0), nullptr);
            // The left side sets the type: the right is compiled with it as the hint and then
            // converted to it, so EqualsNode compares two values of one type. A right side that
            // can't be converted fails here.
            ExprPtr right = CompileValue(ArgumentAt(call, 1), left->type);
            right = Convert(std::move(right), left->type, ArgumentAt(call, 1).position);
            std::vector<ExprPtr> values;
            values.push_back(std::move(left));
            values.push_back(std::move(right));
            return std::make_unique<EqualsNode>(Kind(TyKind::Bool), call.position, MakeArguments(std::move(values)));
        }
    }
    // Each case above returns or fails, so only an operation without a case gets here. There is no
    // return after it, as Fail doesn't come back.
    Fail(call.position, "unknown built-in " + std::string(name));
}

}  // namespace ScriptVM
