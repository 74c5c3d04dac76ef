#pragma once
// The base of every script-visible engine object. An object's class is what its first virtual
// operation returns; the engine destroys an object through its virtual destructor once its last
// strong handle is released, and frees its memory with FreeTypeObject.
namespace Engine {

class Class;
struct RefCount;

class IScriptable {
public:
    virtual Class* GetNativeType() = 0;
    virtual Class* GetType() { return GetNativeType(); }
    virtual ~IScriptable();

    // The object's counter block once a handle exists; kept by the engine's handle functions.
    RefCount* selfRef = nullptr;
};

// An instance of a class that the game's scripts define (no native code of its own).
class ScriptObject final : public IScriptable {
public:
    explicit ScriptObject(Class* type) : type_(type) {}
    Class* GetNativeType() override { return type_; }

private:
    Class* type_;
};

}  // namespace Engine
