#pragma once
// A type of the engine's type system. Every type knows its name and how to make, copy and end
// a value of itself in raw memory, which is how typed arguments, locals and results move
// through script calls.
#include <cstddef>
#include <new>
#include <string>

#include "platform/engine/cname.h"

namespace Engine {

enum class TypeKind { Fundamental, Class, Handle, WeakHandle, Struct, Array, Enum };

class IType {
public:
    virtual ~IType() = default;
    IType(const IType&) = delete;
    IType& operator=(const IType&) = delete;

    const std::string& Name() const { return name_; }
    CName NameHash() const { return hash_; }

    virtual TypeKind Kind() const = 0;
    virtual size_t Size() const = 0;
    virtual size_t Alignment() const = 0;
    virtual void Construct(void* memory) const = 0;
    virtual void Destruct(void* memory) const = 0;
    virtual void Assign(void* target, const void* source) const = 0;

protected:
    explicit IType(std::string name) : name_(std::move(name)), hash_(name_) {}

private:
    std::string name_;
    CName hash_;
};

// A named field of a class or a struct: its type and where it lies in the instance or value.
struct Property {
    std::string name;
    IType* type;
    uint32_t offset;
};

// A plain value type (Bool, Int32, String, Vector4 ...).
template <class T>
class ValueType final : public IType {
public:
    explicit ValueType(std::string name) : IType(std::move(name)) {}
    TypeKind Kind() const override { return TypeKind::Fundamental; }
    size_t Size() const override { return sizeof(T); }
    size_t Alignment() const override { return alignof(T); }
    void Construct(void* memory) const override { new (memory) T{}; }
    void Destruct(void* memory) const override { static_cast<T*>(memory)->~T(); }
    void Assign(void* target, const void* source) const override {
        *static_cast<T*>(target) = *static_cast<const T*>(source);
    }
};

}  // namespace Engine
