#pragma once
// Classes of the type system. A class has a parent, flags, member and static function lists
// (a function whose full name is already listed takes that place), properties and an instance
// layout. The class is also its instances' descriptor: it makes, copies and ends them in raw
// memory from the engine's allocator. Scripts may add fields to any class; an object keeps the
// values of those beside itself (added_fields.h).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "platform/engine/scriptable.h"
#include "platform/engine/type.h"

namespace Engine {

class Function;
class Class;

enum ClassFlags : uint32_t {
    kClassNative = 2,
    kClassAbstract = 4,  // the scripts cannot make instances of it
};

// A field that the scripts add to a class, native ones included.
struct AddedField {
    std::string name;
    IType* type;
    const Class* owner;
};

class Class : public IType {
public:
    Class(std::string name, size_t size, size_t alignment = alignof(std::max_align_t));

    TypeKind Kind() const override { return TypeKind::Class; }
    size_t Size() const override { return size_; }
    size_t Alignment() const override { return alignment_; }
    // Instances as values: the engine zero-fills memory before it constructs.
    void Construct(void* memory) const override { ConstructInstance(memory); }
    void Destruct(void* memory) const override { DestructInstance(memory); }
    void Assign(void* target, const void* source) const override { AssignInstance(target, source); }

    // A new instance from the engine's allocator, or null for a class that has none of its own
    // (abstract engine bases).
    IScriptable* CreateInstance() const;

    bool IsA(const Class* other) const;
    // Whether the class makes instances of its own (CreateInstance gives one).
    bool CanCreateInstances() const { return HasInstances(); }
    // Constructs an instance in zeroed memory of Size() bytes; its scriptable part (or null).
    IScriptable* ConstructAt(void* memory) const { return ConstructInstance(memory); }

    void AddFunction(Function* function);
    void AddStaticFunction(Function* function);
    // Takes the member function of that full or short name off the class (the type system keeps
    // the function object); false when the class has none.
    bool RemoveFunction(CName name);
    bool RemoveStaticFunction(CName name);
    const std::vector<Function*>& Functions() const { return functions_.list; }
    const std::vector<Function*>& StaticFunctions() const { return staticFunctions_.list; }
    // This class only, by full or short name.
    Function* FindFunction(CName name) const;
    Function* FindStaticFunction(CName name) const;

    // Adds a property by its type's name; false (nothing added) when the type is unknown.
    bool AddProperty(std::string_view typeName, std::string name, uint32_t offset);
    const std::vector<Property>& Properties() const { return properties_; }
    // This class's property of that name, else its ancestors'; null when none.
    const Property* FindProperty(std::string_view name) const;

    // A field added by the scripts; the same name again takes the new type.
    const AddedField* AddField(std::string name, IType* type);
    // This class's added field of that name, else its ancestors'; null when none.
    const AddedField* FindAddedField(std::string_view name) const;
    // This class's own added fields, in the order added.
    const std::vector<std::unique_ptr<AddedField>>& AddedFields() const { return addedFields_; }

    Class* parent = nullptr;
    uint32_t flags = 0;

protected:
    void SetLayout(size_t size, size_t alignment) {
        size_ = size;
        alignment_ = alignment;
    }
    std::vector<Property>& MutableProperties() { return properties_; }

    virtual bool HasInstances() const { return false; }
    // Constructs in place; returns the instance's scriptable part (null when it has none).
    virtual IScriptable* ConstructInstance(void*) const { return nullptr; }
    virtual void DestructInstance(void*) const {}
    virtual void AssignInstance(void*, const void*) const {}

private:
    size_t size_;
    size_t alignment_;
    // The functions in the order added, and by full and short name (the first that has the name):
    // calls by name find them many times a frame.
    struct FunctionTable {
        std::vector<Function*> list;
        std::unordered_map<uint64_t, Function*> byName;
        void Add(Function* function);
        bool Remove(CName name);
        Function* Find(CName name) const;
        void Index();
    };
    FunctionTable functions_;
    FunctionTable staticFunctions_;
    std::vector<Property> properties_;
    std::vector<std::unique_ptr<AddedField>> addedFields_;
};

// The descriptor of a class whose instances are the C++ type T: construction runs T's
// constructor on zeroed memory, assignment T's copy, destruction T's destructor.
template <class T>
class NativeClass final : public Class {
public:
    explicit NativeClass(std::string name) : Class(std::move(name), sizeof(T), alignof(T)) {}

protected:
    bool HasInstances() const override { return std::is_base_of_v<IScriptable, T>; }
    IScriptable* ConstructInstance(void* memory) const override {
        T* instance = new (memory) T();
        if constexpr (std::is_base_of_v<IScriptable, T>) return instance;
        return nullptr;
    }
    void DestructInstance(void* memory) const override { static_cast<T*>(memory)->~T(); }
    void AssignInstance(void* target, const void* source) const override {
        if constexpr (std::is_copy_assignable_v<T>) *static_cast<T*>(target) = *static_cast<const T*>(source);
    }
};

// An engine class without instances of its own (an abstract base, an event the engine makes).
class AbstractClass final : public Class {
public:
    AbstractClass(std::string name, Class* base) : Class(std::move(name), sizeof(IScriptable)) { parent = base; }
};

// A class that the game-side scripts define. An instance is made of its nearest native
// ancestor that makes instances (or a ScriptObject when none does), followed by the fields of
// the script classes from the root down: each field is a property of its class, at an offset
// from the instance's scriptable part, so native code finds it by name like a native property.
class ScriptClass final : public Class {
public:
    explicit ScriptClass(std::string name) : Class(std::move(name), sizeof(ScriptObject), alignof(ScriptObject)) {}

    // The class's own fields, laid out after its parent's instance; call it once the parent
    // has its own (again after a reload, which drops the old fields).
    void SetFields(const std::vector<std::pair<std::string, IType*>>& fields);
    // The first ancestor that is not a script class.
    const Class* NativeBase() const;
    // Ends the script fields of an instance (the engine calls it as the instance ends).
    void DestructFields(IScriptable* instance) const;

protected:
    bool HasInstances() const override { return true; }
    IScriptable* ConstructInstance(void* memory) const override;
    void DestructInstance(void* memory) const override;
};

}  // namespace Engine
