/*
 * Finds the scripts' built-in functions by name and runs them when an expression is evaluated.
 * Three tables hold the names: one gives a body with fixed types, the other two give an operation
 * code that a node or the caller acts on. Each node's Eval first evaluates its operands, then
 * reads them through untyped pointers and writes its result, if it has one, to `out`. The types
 * must therefore be settled before Eval runs, because nothing here checks them again. ValuesEqual
 * is the shared notion of equality behind Equals, ArrayContains and ArrayRemove, and random
 * numbers come from the Runtime passed in.
 */
#include "platform/scriptvm/intrinsics.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>

#include "platform/engine/array_type.h"
#include "platform/engine/enum_type.h"
#include "platform/engine/handle.h"
#include "platform/engine/handle_type.h"
#include "platform/engine/struct_type.h"
#include "platform/engine/type_system.h"
#include "platform/engine/value_types.h"
#include "platform/scriptvm/names.h"
#include "platform/scriptvm/text_functions.h"

namespace ScriptVM {
namespace {

using Engine::String;

// Reads argument `index` as a T without any check, so T must be the storage type of the parameter
// kind declared in the same table row. Asking for a float where the row says Int32 would
// reinterpret the bits, not convert them.
template <class T>
const T& In(void* const* arguments, size_t index) {
    return *static_cast<const T*>(arguments[index]);
}

// Copies the bytes of the value, so it suits plain numbers, Bool and CName, and `out` need not
// hold a value beforehand. T is deduced from the argument, which is why callers cast to the exact
// result type first: a size_t passed here would write eight bytes into an Int32 result.
template <class T>
void Out(void* out, T value) {
    std::memcpy(out, &value, sizeof(T));
}

// Assigns instead of copying bytes, because a string owns its text. `out` must therefore already
// hold a constructed String, whose old text is replaced.
void OutString(void* out, std::string value) { *static_cast<String*>(out) = std::move(value); }

// Float to Int32 as Cast<Int32> does it: NaN and values out of range give the minimum.
int32_t FloatToInt32(float value) {
    // The upper bound is excluded because 2147483647 has no exact float; the nearest one is
    // 2147483648, already one too many. The test must come before the cast, as converting a float
    // that does not fit is undefined behaviour in C++.
    if (std::isnan(value) || value < -2147483648.0f || value >= 2147483648.0f) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

// The factor is worked out in double and narrowed once, so 180 degrees gives about 3.14159.
float Radians(float degrees) { return degrees * static_cast<float>(std::numbers::pi / 180.0); }

// A float in [0, 1) with 24 random bits.
float UnitFloat(Runtime& rt) { return static_cast<float>(rt.random() >> 40) * 0x1p-24f; }

// Opens a lambda without captures, which can convert to the plain function pointer IntrinsicBody.
// The name is a label for the reader and does not appear in the expansion.
#define BODY(name) [](Runtime & rt, void* const* a, void* out, Reds::Position position)
// Keeps the compiler from warning about parameters a body has no use for. `out` is not listed
// because the bodies all write to it.
#define UNUSED_BODY_ARGS \
    (void)rt;            \
    (void)a;             \
    (void)position

// A row's kinds and its body must agree: parameter i is read with In<T>(a, i), and the result is
// written by Out or OutString in the type the row names. Changing a kind without changing the body
// makes the body misread its memory. A row may have a null body, as IntToString does, so such a
// built-in must not reach FixedIntrinsicNode.
const FixedIntrinsic kFixed[] = {
    {"StrLen", {TyKind::String}, TyKind::Int32,
     BODY(StrLen) {
         UNUSED_BODY_ARGS;
         // A size above 2147483647 is reported as 2147483647, since a bare cast to Int32 could
         // turn it negative.
         Out(out, static_cast<int32_t>(std::min<size_t>(In<String>(a, 0).size(), std::numeric_limits<int32_t>::max())));
     }},
    {"StrLeft", {TyKind::String, TyKind::Int32}, TyKind::String,
     BODY(StrLeft) {
         UNUSED_BODY_ARGS;
         OutString(out, Text::Left(In<String>(a, 0), In<int32_t>(a, 1)));
     }},
    {"StrRight", {TyKind::String, TyKind::Int32}, TyKind::String,
     BODY(StrRight) {
         UNUSED_BODY_ARGS;
         OutString(out, Text::Right(In<String>(a, 0), In<int32_t>(a, 1)));
     }},
    {"StrMid", {TyKind::String, TyKind::Int32, TyKind::Int32}, TyKind::String,
     BODY(StrMid) {
         UNUSED_BODY_ARGS;
         OutString(out, Text::Mid(In<String>(a, 0), In<int32_t>(a, 1), In<int32_t>(a, 2)));
     }},
    {"StrFindFirst", {TyKind::String, TyKind::String}, TyKind::Int32,
     BODY(StrFindFirst) {
         UNUSED_BODY_ARGS;
         Out(out, Text::FindFirst(In<String>(a, 0), In<String>(a, 1)));
     }},
    {"StrReplace", {TyKind::String, TyKind::String, TyKind::String}, TyKind::String,
     BODY(StrReplace) {
         UNUSED_BODY_ARGS;
         OutString(out, Text::ReplaceFirst(In<String>(a, 0), In<String>(a, 1), In<String>(a, 2)));
     }},
    {"StrReplaceAll", {TyKind::String, TyKind::String, TyKind::String}, TyKind::String,
     BODY(StrReplaceAll) {
         UNUSED_BODY_ARGS;
         OutString(out, Text::ReplaceAll(In<String>(a, 0), In<String>(a, 1), In<String>(a, 2)));
     }},
    {"StrBeginsWith", {TyKind::String, TyKind::String}, TyKind::Bool,
     BODY(StrBeginsWith) {
         UNUSED_BODY_ARGS;
         // An empty prefix counts as found, as does an empty suffix in StrEndsWith and an empty
         // text in StrContains.
         Out(out, In<String>(a, 0).starts_with(In<String>(a, 1)));
     }},
    {"StrEndsWith", {TyKind::String, TyKind::String}, TyKind::Bool,
     BODY(StrEndsWith) {
         UNUSED_BODY_ARGS;
         Out(out, In<String>(a, 0).ends_with(In<String>(a, 1)));
     }},
    {"StrContains", {TyKind::String, TyKind::String}, TyKind::Bool,
     BODY(StrContains) {
         UNUSED_BODY_ARGS;
         Out(out, In<String>(a, 0).find(In<String>(a, 1)) != String::npos);
     }},
    {"StrLower", {TyKind::String}, TyKind::String,
     BODY(StrLower) {
         UNUSED_BODY_ARGS;
         OutString(out, Text::Lower(In<String>(a, 0)));
     }},
    {"StrUpper", {TyKind::String}, TyKind::String,
     BODY(StrUpper) {
         UNUSED_BODY_ARGS;
         OutString(out, Text::Upper(In<String>(a, 0)));
     }},
    {"StrSplit", {TyKind::String, TyKind::String}, TyKind::Array,  // an array of String
     BODY(StrSplit) {
         UNUSED_BODY_ARGS;
         // Looked up on the first call and then kept, so that building the table at program start
         // does not depend on the type system being ready.
         static auto* strings = static_cast<Engine::ArrayType*>(Engine::TypeSystem::Get().ResolveTypeName("array:String"));
         std::vector<std::string> fields = Text::Split(In<String>(a, 0), In<String>(a, 1));
         // Emptied first, so that elements already in the result do not end up behind the new
         // fields. The loop then inserts at index i, which equals the current length, and so keeps
         // the fields in order.
         strings->Resize(out, 0);
         for (size_t i = 0; i < fields.size(); ++i) strings->Insert(out, static_cast<uint32_t>(i), &fields[i]);
     }},
    {"StringToInt", {TyKind::String}, TyKind::Int32,
     BODY(StringToInt) {
         UNUSED_BODY_ARGS;
         Out(out, Text::ToInt(In<String>(a, 0)));
     }},
    {"StringToUint64", {TyKind::String}, TyKind::Uint64,
     BODY(StringToUint64) {
         UNUSED_BODY_ARGS;
         Out(out, Text::ToUint64(In<String>(a, 0)));
     }},
    {"StringToFloat", {TyKind::String}, TyKind::Float,
     BODY(StringToFloat) {
         UNUSED_BODY_ARGS;
         Out(out, Text::ToFloat(In<String>(a, 0)));
     }},
    {"StringToName", {TyKind::String}, TyKind::CName,
     BODY(StringToName) {
         UNUSED_BODY_ARGS;
         Out(out, Names::Add(In<String>(a, 0)));
     }},
    {"NameToString", {TyKind::CName}, TyKind::String,
     BODY(NameToString) {
         UNUSED_BODY_ARGS;
         OutString(out, Names::Text(In<Engine::CName>(a, 0)));
     }},
    {"IntToString", {TyKind::Void}, TyKind::String, nullptr},  // any integer: the compiler's own node
    {"FloatToString", {TyKind::Float}, TyKind::String,
     BODY(FloatToString) {
         UNUSED_BODY_ARGS;
         OutString(out, Text::FloatText(In<float>(a, 0)));
     }},
    {"FloatToStringPrec", {TyKind::Float, TyKind::Int32}, TyKind::String,
     BODY(FloatToStringPrec) {
         UNUSED_BODY_ARGS;
         OutString(out, Text::FloatTextWithDecimals(In<float>(a, 0), In<int32_t>(a, 1)));
     }},
    {"Abs", {TyKind::Int32}, TyKind::Int32,
     BODY(Abs) {
         UNUSED_BODY_ARGS;
         int32_t v = In<int32_t>(a, 0);
         // Negates in unsigned arithmetic, where overflow is defined. -5 becomes 5, while
         // -2147483648 has no positive Int32 and comes back unchanged.
         Out(out, static_cast<int32_t>(v < 0 ? uint32_t{0} - static_cast<uint32_t>(v) : static_cast<uint32_t>(v)));
     }},
    {"Min", {TyKind::Int32, TyKind::Int32}, TyKind::Int32,
     BODY(Min) {
         UNUSED_BODY_ARGS;
         Out(out, std::min(In<int32_t>(a, 0), In<int32_t>(a, 1)));
     }},
    {"Max", {TyKind::Int32, TyKind::Int32}, TyKind::Int32,
     BODY(Max) {
         UNUSED_BODY_ARGS;
         Out(out, std::max(In<int32_t>(a, 0), In<int32_t>(a, 1)));
     }},
    {"AbsF", {TyKind::Float}, TyKind::Float,
     BODY(AbsF) {
         UNUSED_BODY_ARGS;
         Out(out, std::fabs(In<float>(a, 0)));
     }},
    {"MinF", {TyKind::Float, TyKind::Float}, TyKind::Float,
     BODY(MinF) {
         UNUSED_BODY_ARGS;
         // std::min returns its first argument when the comparison is false, so NaN depends on
         // position: MinF(NaN, 1) is NaN but MinF(1, NaN) is 1. MaxF behaves the same way.
         Out(out, std::min(In<float>(a, 0), In<float>(a, 1)));
     }},
    {"MaxF", {TyKind::Float, TyKind::Float}, TyKind::Float,
     BODY(MaxF) {
         UNUSED_BODY_ARGS;
         Out(out, std::max(In<float>(a, 0), In<float>(a, 1)));
     }},
    {"ClampF", {TyKind::Float, TyKind::Float, TyKind::Float}, TyKind::Float,
     BODY(ClampF) {
         UNUSED_BODY_ARGS;
         // The lower bound is applied first and the upper one last, so the upper bound wins when
         // they are reversed: ClampF(5, 10, 3) goes 5, 10, 3. A NaN value stays NaN.
         Out(out, std::min(std::max(In<float>(a, 0), In<float>(a, 1)), In<float>(a, 2)));
     }},
    {"SqrtF", {TyKind::Float}, TyKind::Float,
     BODY(SqrtF) {
         UNUSED_BODY_ARGS;
         Out(out, std::sqrt(In<float>(a, 0)));
     }},
    {"PowF", {TyKind::Float, TyKind::Float}, TyKind::Float,
     BODY(PowF) {
         UNUSED_BODY_ARGS;
         Out(out, std::pow(In<float>(a, 0), In<float>(a, 1)));
     }},
    {"SinF", {TyKind::Float}, TyKind::Float,
     BODY(SinF) {
         UNUSED_BODY_ARGS;
         Out(out, std::sin(In<float>(a, 0)));
     }},
    {"CosF", {TyKind::Float}, TyKind::Float,
     BODY(CosF) {
         UNUSED_BODY_ARGS;
         Out(out, std::cos(In<float>(a, 0)));
     }},
    {"TanF", {TyKind::Float}, TyKind::Float,
     BODY(TanF) {
         UNUSED_BODY_ARGS;
         Out(out, std::tan(In<float>(a, 0)));
     }},
    {"AtanF", {TyKind::Float, TyKind::Float}, TyKind::Float,
     BODY(AtanF) {
         UNUSED_BODY_ARGS;
         // The order is y, then x. Taking both keeps the quadrant: AtanF(1, -1) is about 2.356,
         // where the plain arctangent of the quotient would give -0.785.
         Out(out, std::atan2(In<float>(a, 0), In<float>(a, 1)));
     }},
    {"Deg2Rad", {TyKind::Float}, TyKind::Float,
     BODY(Deg2Rad) {
         UNUSED_BODY_ARGS;
         Out(out, Radians(In<float>(a, 0)));
     }},
    {"Rad2Deg", {TyKind::Float}, TyKind::Float,
     BODY(Rad2Deg) {
         UNUSED_BODY_ARGS;
         Out(out, In<float>(a, 0) * static_cast<float>(180.0 / std::numbers::pi));
     }},
    {"FloorF", {TyKind::Float}, TyKind::Int32,
     BODY(FloorF) {
         UNUSED_BODY_ARGS;
         // Rounds down before converting, because the conversion alone cuts towards zero: -1.5
         // gives -2 here, not -1.
         Out(out, FloatToInt32(std::floor(In<float>(a, 0))));
     }},
    {"CeilF", {TyKind::Float}, TyKind::Int32,
     BODY(CeilF) {
         UNUSED_BODY_ARGS;
         Out(out, FloatToInt32(std::ceil(In<float>(a, 0))));
     }},
    {"RoundF", {TyKind::Float}, TyKind::Int32,
     BODY(RoundF) {
         UNUSED_BODY_ARGS;
         // Halves go away from zero, so 2.5 gives 3 and -2.5 gives -3.
         Out(out, FloatToInt32(std::round(In<float>(a, 0))));
     }},
    {"RandRange", {TyKind::Int32, TyKind::Int32}, TyKind::Int32,
     BODY(RandRange) {
         UNUSED_BODY_ARGS;
         // Widened to 64 bits because the distance between two Int32 values may not fit into
         // Int32: from -2147483648 to 2147483647 it is 4294967295.
         int64_t low = In<int32_t>(a, 0);
         int64_t high = In<int32_t>(a, 1);
         // An empty or reversed range gives `low` and draws no random number. It also keeps the
         // modulo below from dividing by zero.
         if (high <= low) {
             Out(out, static_cast<int32_t>(low));
             return;
         }
         // The upper bound is excluded: for 5 and 8 the remainder is 0, 1 or 2, and the result 5,
         // 6 or 7.
         Out(out, static_cast<int32_t>(low + static_cast<int64_t>(rt.random() % static_cast<uint64_t>(high - low))));
     }},
    {"RandRangeF", {TyKind::Float, TyKind::Float}, TyKind::Float,
     BODY(RandRangeF) {
         UNUSED_BODY_ARGS;
         float low = In<float>(a, 0);
         float high = In<float>(a, 1);
         // Draws a number even when the range turns out empty, unlike RandRange, so the call
         // advances the random sequence either way.
         float value = low + (high - low) * UnitFloat(rt);
         // Rounding can lift the sum up to `high`, which must stay excluded. With 16777216 and
         // 16777218 floats lie 2 apart, so a draw near 1 rounds to 16777218, and nextafter brings
         // it back to 16777216.
         if (high > low && value >= high) value = std::nextafter(high, low);
         Out(out, high > low ? value : low);
     }},
};

#undef BODY
#undef UNUSED_BODY_ARGS

struct NamedArrayOp {
    const char* name;
    ArrayOp op;
};

// No types are listed here, unlike in kFixed, because they depend on the element type of the
// array. ArrayIntrinsicNode takes that from the array expression when it runs.
const NamedArrayOp kArrayOps[] = {
    {"ArraySize", ArrayOp::Size},     {"ArrayPush", ArrayOp::Push},     {"ArrayPop", ArrayOp::Pop},
    {"ArrayClear", ArrayOp::Clear},   {"ArrayContains", ArrayOp::Contains}, {"ArrayRemove", ArrayOp::Remove},
    {"ArrayErase", ArrayOp::Erase},   {"ArrayInsert", ArrayOp::Insert}, {"ArrayResize", ArrayOp::Resize},
    {"ArrayLast", ArrayOp::Last},
};

struct NamedGeneric {
    const char* name;
    GenericIntrinsic op;
};

// EqualsNode carries out Equals, and EnumConversionNode both IntEnum and EnumInt.
const NamedGeneric kGenerics[] = {
    {"IsDefined", GenericIntrinsic::IsDefined}, {"Cast", GenericIntrinsic::Cast},     {"IntEnum", GenericIntrinsic::IntEnum},
    {"EnumInt", GenericIntrinsic::EnumInt},     {"Equals", GenericIntrinsic::Equals},
};

// Gives the object behind a Ref or WeakRef value, for comparison by identity. Any kind other than
// Ref is read as a weak handle, so callers must pass one of these two. An expired weak handle
// counts as null, which makes two expired handles equal.
Engine::IScriptable* Referent(const Ty* type, const void* value) {
    if (type->kind == TyKind::Ref) return static_cast<const Engine::Handle<Engine::IScriptable>*>(value)->instance;
    const auto* weak = static_cast<const Engine::WeakHandle<Engine::IScriptable>*>(value);
    return weak->Expired() ? nullptr : weak->instance;
}

// The first element equal to `item`, or -1.
int64_t IndexOf(const Ty* arrayTy, const void* array, const void* item) {
    auto* type = static_cast<const Engine::ArrayType*>(arrayTy->engine);
    // The result is an int64_t so that any uint32_t index fits beside the -1.
    for (uint32_t i = 0; i < Engine::ArrayType::Length(array); ++i) {
        if (ValuesEqual(arrayTy->element, type->At(array, i), item)) return i;
    }
    return -1;
}

}  // namespace

// Returns a pointer into the constant table, which stays valid while the program runs, or null for
// an unknown name. Names must match exactly, including case.
const FixedIntrinsic* FindFixedIntrinsic(std::string_view name) {
    for (const FixedIntrinsic& intrinsic : kFixed) {
        if (intrinsic.name == name) return &intrinsic;
    }
    return nullptr;
}

std::optional<ArrayOp> FindArrayIntrinsic(std::string_view name) {
    for (const NamedArrayOp& entry : kArrayOps) {
        if (entry.name == name) return entry.op;
    }
    return std::nullopt;
}

bool ChangesArray(ArrayOp op) {
    // Lists the operations that only read, so one newly added to ArrayOp counts as changing until
    // it is named here. Pop counts although it also returns a value, and Remove even when it finds
    // nothing.
    return op != ArrayOp::Size && op != ArrayOp::Contains && op != ArrayOp::Last;
}

std::optional<GenericIntrinsic> FindGenericIntrinsic(std::string_view name) {
    for (const NamedGeneric& entry : kGenerics) {
        if (entry.name == name) return entry.op;
    }
    return std::nullopt;
}

bool IsIntrinsic(std::string_view name) {
    return FindFixedIntrinsic(name) || FindArrayIntrinsic(name) || FindGenericIntrinsic(name);
}

// Values of an engine type compared by all that the engine holds, declared to the scripts or
// not: an item id the scripts see without fields still tells its items apart.
bool EngineValuesEqual(const Engine::IType* type, const void* a, const void* b) {
    switch (type->Kind()) {
        case Engine::TypeKind::Struct:
            // Goes field by field instead of comparing the whole block, so padding bytes between
            // fields cannot make equal structs differ.
            for (const Engine::Property& field : static_cast<const Engine::StructType*>(type)->Fields()) {
                if (!EngineValuesEqual(field.type, static_cast<const char*>(a) + field.offset, static_cast<const char*>(b) + field.offset)) {
                    return false;
                }
            }
            return true;
        case Engine::TypeKind::Handle:
        case Engine::TypeKind::WeakHandle: {
            auto* handle = static_cast<const Engine::HandleType*>(type);
            // Two handles are equal when they lead to the same object; the contents of the objects
            // are not looked at.
            return handle->Referent(a) == handle->Referent(b);
        }
        case Engine::TypeKind::Array: {
            auto* array = static_cast<const Engine::ArrayType*>(type);
            uint32_t length = Engine::ArrayType::Length(a);
            // Lengths are compared first, so that the loop never asks `b` for an element it does
            // not have.
            if (length != Engine::ArrayType::Length(b)) return false;
            for (uint32_t i = 0; i < length; ++i) {
                if (!EngineValuesEqual(array->Element(), array->At(a, i), array->At(b, i))) return false;
            }
            return true;
        }
        default: break;
    }
    // The remaining types are told apart by name. Floating-point numbers need their own comparison
    // because bytes give other answers: 0.0 equals -0.0 though the bits differ, and NaN does not
    // equal itself. Strings are compared by text, not by the bytes of the string object.
    if (type->Name() == "Float") return *static_cast<const float*>(a) == *static_cast<const float*>(b);
    if (type->Name() == "Double") return *static_cast<const double*>(a) == *static_cast<const double*>(b);
    if (type->Name() == "String") return *static_cast<const String*>(a) == *static_cast<const String*>(b);
    return std::memcmp(a, b, type->Size()) == 0;
}

// Both values must be of `type`. Structs and arrays recurse, so a field or an element follows the
// same rules as a value standing alone.
bool ValuesEqual(const Ty* type, const void* a, const void* b) {
    switch (type->kind) {
        case TyKind::Float: return *static_cast<const float*>(a) == *static_cast<const float*>(b);
        case TyKind::Double: return *static_cast<const double*>(a) == *static_cast<const double*>(b);
        case TyKind::String: return *static_cast<const String*>(a) == *static_cast<const String*>(b);
        case TyKind::Ref:
        case TyKind::WeakRef: return Referent(type, a) == Referent(type, b);
        case TyKind::Struct:
            // Handed over to the engine's own description, since the script's field list may be
            // shorter. With an empty list the loop below would call any two values equal.
            if (type->st->origin == Origin::Engine) return EngineValuesEqual(type->engine, a, b);
            for (const auto& field : type->st->fields) {
                if (!ValuesEqual(field->type, static_cast<const char*>(a) + field->offset,
                                 static_cast<const char*>(b) + field->offset)) {
                    return false;
                }
            }
            return true;
        case TyKind::Array: {
            auto* arrayType = static_cast<const Engine::ArrayType*>(type->engine);
            uint32_t length = Engine::ArrayType::Length(a);
            if (length != Engine::ArrayType::Length(b)) return false;
            for (uint32_t i = 0; i < length; ++i) {
                if (!ValuesEqual(type->element, arrayType->At(a, i), arrayType->At(b, i))) return false;
            }
            return true;
        }
        case TyKind::Enum: {
            auto* enumType = static_cast<const Engine::EnumType*>(type->engine);
            return enumType->Read(a) == enumType->Read(b);
        }
        default: return std::memcmp(a, b, PrimitiveSize(type->kind)) == 0;
    }
}

// Arguments are read through `pointers`, not directly from `buffers`. Both arrays have a fixed
// size, so a call must not have more than kMaxArguments arguments.
void FixedIntrinsicNode::Eval(Runtime& rt, void* out) const {
    uint64_t buffers[kMaxArguments];
    void* pointers[kMaxArguments];
    arguments_.Evaluate(rt, buffers, pointers);
    body_(rt, pointers, out, position);
}

void ArrayIntrinsicNode::Eval(Runtime& rt, void* out) const {
    void* array = array_->IsPlace() ? array_->Place(rt) : nullptr;
    if (!array) {
        // An expression that names no storage, such as the result of a call, is evaluated into the
        // temporary reserved for this node.
        array = TempOf(rt, arrayTemp_);
        array_->Eval(rt, array);
    }
    uint64_t buffers[kMaxArguments];
    void* pointers[kMaxArguments];
    arguments_.Evaluate(rt, buffers, pointers);
    // The arguments may have changed the array's storage (a call that pushed to it).
    if (array_->IsPlace()) array = array_->Place(rt);
    const Ty* arrayTy = array_->type;
    auto* type = static_cast<const Engine::ArrayType*>(arrayTy->engine);
    // Read after the arguments have run, because one of them may have made the array longer or
    // shorter.
    uint32_t length = Engine::ArrayType::Length(array);
    // Valid just for the operations whose argument is an Int32: Erase, Insert and Resize. For Push
    // it would misread the element.
    auto index = [&](size_t argument) { return *static_cast<const int32_t*>(pointers[argument]); };
    switch (op_) {
        case ArrayOp::Size: Out(out, static_cast<int32_t>(length)); return;
        // Inserting at `length` appends. Push, Clear, Insert and Resize have no result and leave
        // `out` untouched.
        case ArrayOp::Push: type->Insert(array, length, pointers[0]); return;
        case ArrayOp::Pop:
        case ArrayOp::Last:
            // The lines below rely on Fail not returning: with a length of 0, `length - 1` would
            // wrap around to 4294967295.
            if (length == 0) rt.Fail(position, std::string(op_ == ArrayOp::Pop ? "ArrayPop" : "ArrayLast") + " of an empty array");
            // Copied out before Pop shrinks the array, as the element is gone afterwards. With
            // three elements, index 2 is copied and the size then becomes 2.
            CopyValue(arrayTy->element, out, type->At(array, length - 1));
            if (op_ == ArrayOp::Pop) type->Resize(array, length - 1);
            return;
        case ArrayOp::Clear: type->Resize(array, 0); return;
        case ArrayOp::Contains: Out(out, IndexOf(arrayTy, array, pointers[0]) >= 0); return;
        case ArrayOp::Remove: {
            // Takes out just the first equal element: removing 1 from [1, 2, 1] leaves [2, 1] and
            // gives true.
            int64_t at = IndexOf(arrayTy, array, pointers[0]);
            if (at >= 0) type->Erase(array, static_cast<uint32_t>(at));
            Out(out, at >= 0);
            return;
        }
        case ArrayOp::Erase: {
            // An index outside the array gives false and changes nothing, whereas Insert fails the
            // script for it.
            bool inside = index(0) >= 0 && static_cast<uint32_t>(index(0)) < length;
            if (inside) type->Erase(array, static_cast<uint32_t>(index(0)));
            Out(out, inside);
            return;
        }
        case ArrayOp::Insert:
            // An index equal to the length is allowed and appends: with three elements 0 to 3 are
            // accepted and 4 fails.
            if (index(0) < 0 || static_cast<uint32_t>(index(0)) > length) {
                rt.Fail(position, "index " + std::to_string(index(0)) + " out of range (size " + std::to_string(length) + ")");
            }
            type->Insert(array, static_cast<uint32_t>(index(0)), pointers[1]);
            return;
        case ArrayOp::Resize:
            // Checked before the cast, which would turn -1 into a size of 4294967295.
            if (index(0) < 0) rt.Fail(position, "ArrayResize to a negative size");
            type->Resize(array, static_cast<uint32_t>(index(0)));
            return;
    }
}

void EqualsNode::Eval(Runtime& rt, void* out) const {
    uint64_t buffers[kMaxArguments];
    void* pointers[kMaxArguments];
    arguments_.Evaluate(rt, buffers, pointers);
    // The type of the first operand is used for both, so the two must have the same type by the
    // time this runs.
    Out(out, ValuesEqual(arguments_.values[0]->type, pointers[0], pointers[1]));
}

// One node serves both directions: an enum operand is turned into its number, and any other
// operand is taken as the number to store.
void EnumConversionNode::Eval(Runtime& rt, void* out) const {
    uint64_t buffer = 0;
    operand_->Eval(rt, &buffer);
    if (operand_->type->kind == TyKind::Enum) {
        Out(out, static_cast<const Engine::EnumType*>(operand_->type->engine)->Read(&buffer));
        return;
    }
    int64_t number = 0;
    // Int32 is widened through a signed variable to keep its sign. Taking all eight bytes of the
    // zeroed buffer would turn -1 into 4294967295 on a little-endian machine.
    if (operand_->type->kind == TyKind::Int32) {
        int32_t narrow = 0;
        std::memcpy(&narrow, &buffer, sizeof narrow);
        number = narrow;
    } else {
        std::memcpy(&number, &buffer, sizeof number);
    }
    // `type` is this node's result type, the enum being made, while the branch above used the
    // operand's type.
    static_cast<const Engine::EnumType*>(type->engine)->Write(out, number);
}

}  // namespace ScriptVM
