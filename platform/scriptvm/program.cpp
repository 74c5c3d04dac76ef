/*
 * Gives the program model its behaviour: name lookup through the class chain, the making of types,
 * and the tie from each type to the engine's own. TyTable makes one object per distinct type, so
 * types can be compared by pointer. EngineTypeOf turns a type into an engine name, asks the type
 * system for it and keeps the answer in the type. ResolveEngineTypes does so for the whole table,
 * and belongs after the program's own types are registered.
 */
#include "platform/scriptvm/program.h"

#include <cstdint>

#include "platform/engine/struct_type.h"
#include "platform/engine/type_system.h"
#include "platform/scriptvm/runtime.h"

namespace ScriptVM {
namespace {

const char* KindName(TyKind kind) {
    switch (kind) {
        case TyKind::Void: return "Void";
        case TyKind::Bool: return "Bool";
        case TyKind::Int8: return "Int8";
        case TyKind::Int16: return "Int16";
        case TyKind::Int32: return "Int32";
        case TyKind::Int64: return "Int64";
        case TyKind::Uint8: return "Uint8";
        case TyKind::Uint16: return "Uint16";
        case TyKind::Uint32: return "Uint32";
        case TyKind::Uint64: return "Uint64";
        case TyKind::Float: return "Float";
        case TyKind::Double: return "Double";
        case TyKind::String: return "String";
        case TyKind::CName: return "CName";
        case TyKind::TweakDBID: return "TweakDBID";
        case TyKind::ResRef: return "ResRef";
        case TyKind::Null: return "null";
        default: return "";
    }
}

template <class Map>
FunctionInfo* FindIn(const Map& map, std::string_view name) {
    auto found = map.find(name);
    return found == map.end() ? nullptr : found->second;
}

FieldInfo* FindFieldIn(const std::vector<std::unique_ptr<FieldInfo>>& fields, std::string_view name) {
    for (const auto& field : fields) {
        if (field->name == name) return field.get();
    }
    return nullptr;
}

}  // namespace

// The engine's size wins, then that of a type already registered under the same name, and only
// then do the values decide. An enumeration without values takes 4 bytes.
size_t EnumBytes(const EnumInfo& en) {
    if (en.engine) return en.engine->Size();
    // A type that an earlier machine made keeps the size it was made with.
    if (const Engine::IType* made = Engine::TypeSystem::Get().GetType(Engine::CName(en.fullName))) return made->Size();
    // One value outside the signed 32-bit range widens them all: 2147483647 still fits in 4 bytes,
    // while 2147483648 makes the size 8.
    for (const auto& [name, value] : en.values) {
        if (value < INT32_MIN || value > INT32_MAX) return 8;
    }
    return 4;
}

// Works down through nested structs: one string, reference or array at any depth makes the whole
// struct not plain, because such a value must be ended.
bool Ty::IsPlain() const {
    if (IsPrimitive() || kind == TyKind::Void || kind == TyKind::Null) return true;
    if (kind != TyKind::Struct || !st) return false;
    // An engine struct may hold fields the declaration leaves out (a Variant's value).
    const auto* engine = dynamic_cast<const Engine::StructType*>(st->engine);
    if (engine && !engine->NumbersOnly()) return false;
    for (const auto& field : st->fields) {
        if (!field->type->IsPlain()) return false;
    }
    return true;
}

std::string Ty::Spell() const {
    switch (kind) {
        case TyKind::Enum: return en->fullName;
        case TyKind::Struct: return st->fullName;
        case TyKind::Ref: return "ref<" + cls->fullName + ">";
        case TyKind::WeakRef: return "wref<" + cls->fullName + ">";
        case TyKind::Array: return "array<" + element->Spell() + ">";
        default: return KindName(kind);
    }
}

// The nearest class wins, and within one class a declared field comes before an added one, so a
// subclass's field hides an ancestor's of the same name.
FieldInfo* ClassInfo::FindField(std::string_view name) {
    for (ClassInfo* c = this; c; c = c->parent) {
        if (FieldInfo* field = FindFieldIn(c->fields, name)) return field;
        if (FieldInfo* field = FindFieldIn(c->addedFields, name)) return field;
    }
    return nullptr;
}

FunctionInfo* ClassInfo::FindMethod(std::string_view name) {
    for (ClassInfo* c = this; c; c = c->parent) {
        if (FunctionInfo* method = FindIn(c->methods, name)) return method;
    }
    return nullptr;
}

FunctionInfo* ClassInfo::FindStatic(std::string_view name) {
    for (ClassInfo* c = this; c; c = c->parent) {
        if (FunctionInfo* method = FindIn(c->statics, name)) return method;
    }
    return nullptr;
}

// A class is its own kind too. A null other gives false, as the loop ends before comparing null.
bool ClassInfo::IsA(const ClassInfo* other) const {
    for (const ClassInfo* c = this; c; c = c->parent) {
        if (c == other) return true;
    }
    return false;
}

FieldInfo* StructInfo::FindField(std::string_view name) { return FindFieldIn(fields, name); }

std::optional<int64_t> EnumInfo::ValueOf(std::string_view name) const {
    for (const auto& [valueName, value] : values) {
        if (valueName == name) return value;
    }
    return std::nullopt;
}

// Defined here because the header only forward-declares Code, and the unique_ptr that owns it
// needs the complete type to destroy it.
FunctionInfo::FunctionInfo() = default;
FunctionInfo::~FunctionInfo() = default;

std::string FunctionInfo::DisplayName() const {
    if (cls) return cls->shortName + "." + name;
    if (st) return st->shortName + "." + name;
    return name;
}

size_t FunctionInfo::RequiredParams() const {
    size_t required = 0;
    for (const ParamInfo& param : params) required += param.optional ? 0 : 1;
    return required;
}

// One entry per kind, indexed by the kind's number, so Of(TyKind::Int32) reads entry 4. The vector
// never grows afterwards, which keeps the pointers that Of hands out valid.
TyTable::TyTable() : primitives_(static_cast<size_t>(TyKind::Null) + 1) {
    for (size_t i = 0; i < primitives_.size(); ++i) primitives_[i].kind = static_cast<TyKind>(i);
}

const Ty* TyTable::RefTo(ClassInfo* cls, bool weak) {
    Ty shape;
    shape.kind = weak ? TyKind::WeakRef : TyKind::Ref;
    shape.cls = cls;
    return Intern(refs_, std::pair{cls, weak}, shape);
}

void TyTable::ResolveEngineTypes() {
    for (const Ty& type : primitives_) {
        // The Enum, Struct, Ref, WeakRef and Array entries only fill their index: they have no
        // declaration or element, and naming them would follow a null pointer.
        if ((type.IsPrimitive() && type.kind != TyKind::Enum) || type.kind == TyKind::String) EngineTypeOf(&type);
    }
    for (const Ty* type : made_) EngineTypeOf(type);
}

const Ty* TyTable::ArrayOf(const Ty* element) {
    Ty shape;
    shape.kind = TyKind::Array;
    shape.element = element;
    return Intern(arrays_, element, shape);
}

// Makes the type at the first request and returns the same object from then on. The map owns it
// through a unique_ptr, so its address holds while the map grows.
template <class Key>
const Ty* TyTable::Intern(std::map<Key, std::unique_ptr<Ty>>& made, Key key, const Ty& shape) {
    auto& slot = made[key];
    if (!slot) {
        slot = std::make_unique<Ty>(shape);
        made_.push_back(slot.get());
    }
    return slot.get();
}

const Ty* TyTable::StructTy(StructInfo* st) {
    Ty shape;
    shape.kind = TyKind::Struct;
    shape.st = st;
    return Intern(structs_, st, shape);
}

const Ty* TyTable::EnumTy(EnumInfo* en) {
    Ty shape;
    shape.kind = TyKind::Enum;
    shape.en = en;
    return Intern(enums_, en, shape);
}

FunctionInfo* Program::NewFunction() {
    functions.push_back(std::make_unique<FunctionInfo>());
    return functions.back().get();
}

// Builds the name recursively: an array of strong references to entEntity becomes
// "array:handle:entEntity". An engine type's own name comes before the declared one, since the two
// can differ.
std::string EngineTypeName(const Ty* type) {
    switch (type->kind) {
        case TyKind::Ref: return "handle:" + type->cls->EngineName();
        case TyKind::WeakRef: return "whandle:" + type->cls->EngineName();
        case TyKind::Array: return "array:" + EngineTypeName(type->element);
        case TyKind::Struct: return type->st->engine ? type->st->engine->Name() : type->st->fullName;
        case TyKind::Enum: return type->en->engine ? type->en->engine->Name() : type->en->fullName;
        case TyKind::ResRef: return "ResRef";
        default: return KindName(type->kind);
    }
}

// A type already found is returned at once; a null answer is not remembered, so a script type
// asked for too early is looked up again later.
Engine::IType* EngineTypeOf(const Ty* type) {
    if (type->engine) return type->engine;
    if (type->kind == TyKind::Void || type->kind == TyKind::Null) return nullptr;
    type->engine = Engine::TypeSystem::Get().ResolveTypeName(EngineTypeName(type));
    return type->engine;
}

}  // namespace ScriptVM
