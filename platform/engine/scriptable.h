#pragma once
// The base of every script-visible engine object. An object's class is what its first virtual
// operation returns (for an instance of a script class, that script class); the engine destroys
// an object through its virtual destructor once its last strong handle is released, and frees
// its memory with FreeTypeObject.
namespace Engine {

class Class;
struct RefCount;
struct AddedFieldValues;

class IScriptable {
public:
    virtual Class* GetNativeType() = 0;
    virtual Class* GetType() { return scriptClass ? scriptClass : GetNativeType(); }
    // Ends the script fields and the added fields' values too.
    virtual ~IScriptable();

    // The object's counter block once a handle exists; kept by the engine's handle functions.
    RefCount* selfRef = nullptr;
    // Set for an instance of a script class: that class, whose fields follow the native part.
    Class* scriptClass = nullptr;
    // The values of fields the scripts added to the object's classes, made on first use.
    AddedFieldValues* addedFields = nullptr;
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
