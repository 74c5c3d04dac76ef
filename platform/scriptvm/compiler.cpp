/*
 * Turns written type names into types, and a function's declaration into slots and nodes.
 * ProgramNames answers from the program's maps, mostly after the index has resolved a name as seen
 * from its file, while FunctionCompiler fills the Code owned by the FunctionInfo it is given.
 * CompileBody is the way in: parameters take their slots, the body is compiled, then its ending is
 * checked. The helpers further down decide where values live while nodes run. An error leaves as a
 * thrown CompileError, so a function that has its Code set need not have compiled to the end.
 */
#include "platform/scriptvm/compiler.h"

#include "platform/scriptvm/function_compiler.h"
#include "platform/scriptvm/returns.h"

namespace ScriptVM {
namespace {

struct BuiltIn {
    const char* name;
    TyKind kind;
};

constexpr BuiltIn kBuiltIns[] = {
    {"Void", TyKind::Void},     {"Bool", TyKind::Bool},       {"Int8", TyKind::Int8},     {"Int16", TyKind::Int16},
    {"Int32", TyKind::Int32},   {"Int64", TyKind::Int64},     {"Uint8", TyKind::Uint8},   {"Uint16", TyKind::Uint16},
    {"Uint32", TyKind::Uint32}, {"Uint64", TyKind::Uint64},   {"Float", TyKind::Float},   {"Double", TyKind::Double},
    {"String", TyKind::String}, {"CName", TyKind::CName},     {"TweakDBID", TyKind::TweakDBID}, {"ResRef", TyKind::ResRef},
};

// Gives null both when the index cannot resolve the name and when the name belongs to another kind
// of declaration: a struct's name passed to Class is simply not found in classByName.
template <class Map>
auto Lookup(const Map& map, const std::optional<std::string>& fullName) -> typename Map::mapped_type {
    if (!fullName) return nullptr;
    auto found = map.find(*fullName);
    return found == map.end() ? nullptr : found->second;
}

}  // namespace

// Built-in names are tried first, so they win over a declaration spelled the same. Unless array,
// ref or wref has exactly one argument, it falls through to the declared names.
const Ty* ProgramNames::TypeOf(const Reds::TypeRef& ref) {
    const std::string& name = ref.resolved;
    for (const BuiltIn& builtIn : kBuiltIns) {
        if (name == builtIn.name) return program.types.Of(builtIn.kind);
    }
    if ((name == "array" || name == "ref" || name == "wref") && ref.arguments.size() == 1) {
        const Ty* inner = TypeOf(ref.arguments[0]);
        if (name == "array") {
            if (inner->kind == TyKind::Void) throw CompileError{ref.position, "an array of Void"};
            return program.types.ArrayOf(inner);
        }
        // The recursive call already turns a bare class name into a strong reference, so for
        // ref<Box> inner is a Ref whose cls is Box. With a struct or Int32 as the argument the
        // check fails.
        if (inner->kind != TyKind::Ref) throw CompileError{ref.position, name + "<" + Reds::Spell(ref.arguments[0]) + "> needs a class"};
        return program.types.RefTo(inner->cls, name == "wref");
    }
    if (auto cls = program.classByName.find(name); cls != program.classByName.end()) {
        return program.types.RefTo(cls->second, false);  // a class written bare is a reference to it
    }
    if (auto st = program.structByName.find(name); st != program.structByName.end()) return program.types.StructTy(st->second);
    if (auto en = program.enumByName.find(name); en != program.enumByName.end()) return program.types.EnumTy(en->second);
    throw CompileError{ref.position, "unknown type " + Reds::Spell(ref)};
}

ClassInfo* ProgramNames::Class(std::string_view name, const Reds::SourceModule& file) {
    return Lookup(program.classByName, index.Resolve(name, file));
}

StructInfo* ProgramNames::Struct(std::string_view name, const Reds::SourceModule& file) {
    return Lookup(program.structByName, index.Resolve(name, file));
}

EnumInfo* ProgramNames::Enum(std::string_view name, const Reds::SourceModule& file) {
    return Lookup(program.enumByName, index.Resolve(name, file));
}

FunctionInfo* ProgramNames::Global(std::string_view name, const Reds::SourceModule& file) {
    return Lookup(program.globalByName, index.Resolve(name, file));
}

void CompileBody(ProgramNames& names, FunctionInfo& function, const Reds::SourceModule& file) {
    FunctionCompiler(names, function, file).Compile();
}

FunctionCompiler::FunctionCompiler(ProgramNames& names, FunctionInfo& function, const Reds::SourceModule& file)
    : names_(names), function_(function), file_(file), code_(*(function.code = std::make_unique<Code>())) {}

void FunctionCompiler::Compile() {
    scopes_.emplace_back();
    // Parameters get their slots before the body adds its own, so they are the first ones in the
    // Code, and code_.parameters tells where they end.
    for (const ParamInfo& param : function_.params) {
        scopes_.back().push_back({param.name, NewSlot(param.type, param.out)});
    }
    code_.parameters = function_.params.size();
    code_.body = CompileBlock(function_.decl->body);
    if (function_.result->kind != TyKind::Void && CanCompleteNormally(function_.decl->body)) {
        Fail(function_.decl->position, function_.DisplayName() + " returns " + function_.result->Spell() +
                                           ", but a path through its body ends without a return");
    }
}

void FunctionCompiler::Fail(Reds::Position position, std::string text) const { throw CompileError{position, std::move(text)}; }

// Callers keep the returned pointer, so the container must not move its elements as it grows.
// Offsets count eight-byte slots alone: the first three of them get 0, 8 and 16, whatever other
// slots lie between.
const Slot* FunctionCompiler::NewSlot(const Ty* type, bool indirect) {
    Slot& slot = code_.slots.emplace_back(Slot{type, indirect});
    if (slot.EightBytes()) slot.offset = 8 * code_.eightByteSlots++;
    return &slot;
}

const Slot* FunctionCompiler::NewTemp(const Ty* type) {
    const Slot* slot = NewSlot(type);
    if (statementTemps_ && !type->IsPlain()) statementTemps_->push_back(slot);
    return slot;
}

// Null means that the value gets no slot. The node that uses a primitive then supplies its own
// small buffer, as ArrayLiteralNode does.
const Slot* FunctionCompiler::TempFor(const Ty* type) {
    if (type->IsPrimitive() || type->kind == TyKind::Void || type->kind == TyKind::Null) return nullptr;
    return NewTemp(type);
}

const Slot* FunctionCompiler::TempUnlessPlace(const ExprNode& node) { return node.IsPlace() ? nullptr : TempFor(node.type); }

// Searches from the newest scope and the newest local backwards, so an inner or later declaration
// hides an earlier one of the same name.
const FunctionCompiler::Local* FunctionCompiler::FindLocal(std::string_view name) const {
    for (auto scope = scopes_.rbegin(); scope != scopes_.rend(); ++scope) {
        for (auto local = scope->rbegin(); local != scope->rend(); ++local) {
            if (local->name == name) return &*local;
        }
    }
    return nullptr;
}

Arguments FunctionCompiler::MakeValues(std::vector<ExprPtr> values) {
    Arguments items;
    for (ExprPtr& value : values) {
        items.temps.push_back(TempFor(value->type));
        items.values.push_back(std::move(value));
    }
    return items;
}

// The caller must have matched the argument count to the callee, since params is indexed once per
// value. Without a callee, out stays empty. An out argument gets no temporary.
Arguments FunctionCompiler::MakeArguments(std::vector<ExprPtr> values, const FunctionInfo* callee) {
    Arguments arguments;
    if (values.size() > kMaxArguments) Fail(values[kMaxArguments]->position, "more than 32 arguments");
    for (size_t i = 0; i < values.size(); ++i) {
        bool out = callee && callee->params[i].out;
        if (callee) arguments.out.push_back(out);
        arguments.temps.push_back(out ? nullptr : TempFor(values[i]->type));
        arguments.values.push_back(std::move(values[i]));
    }
    return arguments;
}

}  // namespace ScriptVM
