/*
 * Implements classes as both lookup tables and makers of instances. Functions are looked up in one
 * class only, whereas properties and added fields are searched from a class up through its
 * parents, so the nearest one wins. A script class puts its own fields after the parent's layout,
 * and constructing and ending an instance walk that same chain. The parent must therefore be set
 * and laid out before SetFields, and SetFields must run before instances are made.
 */
#include "platform/engine/class_type.h"

#include <algorithm>

#include "platform/engine/struct_type.h"

#include "platform/engine/function.h"
#include "platform/engine/memory.h"
#include "platform/engine/type_system.h"

namespace Engine {

Class::Class(std::string name, size_t size, size_t alignment)
    : IType(std::move(name)), size_(size), alignment_(alignment) {}

IScriptable* Class::CreateInstance() const {
    if (!HasInstances()) return nullptr;
    return ConstructInstance(AllocateTypeObject(size_, alignment_));
}

// A class counts as its own kind; a null class matches nothing.
bool Class::IsA(const Class* other) const {
    for (const Class* c = this; c; c = c->parent) {
        if (c == other) return true;
    }
    return false;
}

void Class::AddFunction(Function* function) { functions_.Add(function); }

void Class::AddStaticFunction(Function* function) { staticFunctions_.Add(function); }

bool Class::RemoveFunction(CName name) { return functions_.Remove(name); }

bool Class::RemoveStaticFunction(CName name) { return staticFunctions_.Remove(name); }

Function* Class::FindFunction(CName name) const { return functions_.Find(name); }

Function* Class::FindStaticFunction(CName name) const { return staticFunctions_.Find(name); }

// A function of the same full name takes the earlier one's place.
void Class::FunctionTable::Add(Function* function) {
    CName name = function->FullNameHash();
    // Replacing in place keeps the function's position, which decides who owns a shared short name
    // in Index.
    auto same = std::find_if(list.begin(), list.end(), [&](Function* f) { return f->FullNameHash() == name; });
    if (same != list.end()) {
        *same = function;
    } else {
        list.push_back(function);
    }
    // Needed after a replacement too, as the map still points at the earlier function.
    Index();
}

bool Class::FunctionTable::Remove(CName name) {
    Function* function = Find(name);
    if (!function) return false;
    std::erase(list, function);
    // If another function has the same short name, rebuilding makes the short name find that one.
    Index();
    return true;
}

Function* Class::FunctionTable::Find(CName name) const {
    auto found = byName.find(name.hash);
    return found == byName.end() ? nullptr : found->second;
}

// Classes change only while types are registered (and when a test takes a function away).
void Class::FunctionTable::Index() {
    byName.clear();
    for (Function* function : list) {
        // try_emplace keeps the first entry. If two functions share a short name, that name finds
        // the one added earlier, while each full name still finds its own.
        byName.try_emplace(function->FullNameHash().hash, function);
        byName.try_emplace(function->ShortNameHash().hash, function);
    }
}

bool Class::AddProperty(std::string_view typeName, std::string name, uint32_t offset) {
    IType* type = TypeSystem::Get().ResolveTypeName(typeName);
    if (!type) return false;
    properties_.push_back({std::move(name), type, offset});
    return true;
}

const Property* Class::FindProperty(std::string_view name) const {
    for (const Class* c = this; c; c = c->parent) {
        // The pointer returned leads into the class's vector, so adding properties or laying the
        // fields out again can invalidate it.
        for (const Property& property : c->properties_) {
            if (property.name == name) return &property;
        }
    }
    return nullptr;
}

const AddedField* Class::AddField(std::string name, IType* type) {
    for (auto& field : addedFields_) {
        if (field->name != name) continue;
        // Changed in place, so pointers handed out earlier stay valid and see the new type.
        field->type = type;
        return field.get();
    }
    addedFields_.push_back(std::make_unique<AddedField>(AddedField{std::move(name), type, this}));
    return addedFields_.back().get();
}

const AddedField* Class::FindAddedField(std::string_view name) const {
    for (const Class* c = this; c; c = c->parent) {
        for (const auto& field : c->addedFields_) {
            if (field->name == name) return field.get();
        }
    }
    return nullptr;
}

// Null when the chain has no native class.
const Class* ScriptClass::NativeBase() const {
    const Class* base = parent;
    while (base && dynamic_cast<const ScriptClass*>(base)) base = base->parent;
    return base;
}

void ScriptClass::SetFields(const std::vector<std::pair<std::string, IType*>>& fields) {
    auto* scriptParent = dynamic_cast<const ScriptClass*>(parent);
    const Class* base = NativeBase();
    // Fields start after the script parent's whole instance, else after a native base that makes
    // instances, else after a plain ScriptObject.
    size_t start = scriptParent                                ? scriptParent->Size()
                   : base && base->CanCreateInstances()        ? base->Size()
                                                               : sizeof(ScriptObject);
    size_t baseAlignment = scriptParent ? scriptParent->Alignment() : base && base->CanCreateInstances() ? base->Alignment() : alignof(ScriptObject);
    std::vector<Property>& properties = MutableProperties();
    // Drops the fields of an earlier layout, so calling it again does not list them twice.
    properties.clear();
    auto [end, alignment] = LayOutFields(fields, start, properties);
    alignment = std::max(alignment, baseAlignment);
    // Rounds the size up to the alignment: an end of 77 with alignment 8 gives 80.
    SetLayout((end + alignment - 1) / alignment * alignment, alignment);
}

IScriptable* ScriptClass::ConstructInstance(void* memory) const {
    const Class* base = NativeBase();
    IScriptable* instance = base && base->CanCreateInstances() ? base->ConstructAt(memory)
                                                               : new (memory) ScriptObject(const_cast<ScriptClass*>(this));
    // Records the script class on the object, since a native base's constructor does not know it.
    instance->scriptClass = const_cast<ScriptClass*>(this);
    // Stops at the native base, whose own constructor has already made its properties. Offsets
    // count from the scriptable part, hence from the instance and not from the memory.
    for (const Class* c = this; c != base; c = c->parent) {
        for (const Property& field : c->Properties()) field.type->Construct(reinterpret_cast<char*>(instance) + field.offset);
    }
    return instance;
}

void ScriptClass::DestructInstance(void* memory) const {
    // The object's own destructor ends the script fields too (IScriptable's).
    static_cast<IScriptable*>(static_cast<ScriptObject*>(memory))->~IScriptable();
}

// Walks the same classes as ConstructInstance, so each field constructed there is ended here; the
// native base's properties are left to its own destructor.
void ScriptClass::DestructFields(IScriptable* instance) const {
    const Class* base = NativeBase();
    for (const Class* c = this; c != base; c = c->parent) {
        for (const Property& field : c->Properties()) field.type->Destruct(reinterpret_cast<char*>(instance) + field.offset);
    }
}

}  // namespace Engine
