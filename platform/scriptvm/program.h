#pragma once
// The script machine's model of a loaded program: the types, classes, structs, enumerations,
// fields and functions that the declaration files and the scripts declare, each bound to the
// engine's own (a native one, or one the machine registers when the program is committed), and
// the compiled bodies. The compiler reads and fills it; the interpreter runs from it.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/class_type.h"
#include "platform/engine/enum_type.h"
#include "platform/engine/function.h"
#include "platform/scriptsyntax/ast.h"

namespace ScriptVM {

struct ClassInfo;
struct StructInfo;
struct EnumInfo;
struct FunctionInfo;
struct Code;

// One script file as the machine reads it.
struct SourceFile {
    std::string path;  // as messages name it: relative to the game folder, or "<api>/name.reds"
    std::string text;
    bool declarations = false;  // one of the embedded declaration files of the game's API
};

enum class TyKind : uint8_t {
    Void, Bool, Int8, Int16, Int32, Int64, Uint8, Uint16, Uint32, Uint64, Float, Double,
    String, CName, TweakDBID, ResRef, Enum, Struct, Ref, WeakRef, Array, Null,
};

// A type as the compiler sees it; one object per type (compare pointers).
struct Ty {
    TyKind kind = TyKind::Void;
    ClassInfo* cls = nullptr;      // Ref, WeakRef
    StructInfo* st = nullptr;      // Struct
    EnumInfo* en = nullptr;        // Enum
    const Ty* element = nullptr;   // Array
    mutable Engine::IType* engine = nullptr;  // the engine's type, once it exists

    bool IsInteger() const { return kind >= TyKind::Int8 && kind <= TyKind::Uint64; }
    bool IsSigned() const { return kind >= TyKind::Int8 && kind <= TyKind::Int64; }
    bool IsFloating() const { return kind == TyKind::Float || kind == TyKind::Double; }
    bool IsNumeric() const { return IsInteger() || IsFloating(); }
    bool IsReference() const { return kind == TyKind::Ref || kind == TyKind::WeakRef; }
    // A value of at most 8 bytes that is copied as bytes and whose default is all zero.
    bool IsPrimitive() const { return kind <= TyKind::Enum && kind != TyKind::String && kind != TyKind::Void; }
    // A value whose default is all zero bytes and that needs no ending.
    bool IsPlain() const;
    std::string Spell() const;
};

enum class Origin : uint8_t {
    Engine,     // the engine (or a plug-in) registered it; the machine binds to it
    Script,     // the scripts define it; the machine registers it
    Recording,  // declared native, but the engine lacks it: the machine stands in, recording
};

struct FieldInfo {
    enum class Place : uint8_t { Instance, Native, Added };
    std::string name;
    const Ty* type = nullptr;
    Place place = Place::Instance;
    uint32_t offset = 0;  // Instance: set when committed; Native: the property's
    const Engine::AddedField* added = nullptr;  // Added: set when committed
    Reds::Position position;
};

struct ClassInfo {
    std::string fullName;
    std::string shortName;
    Origin origin = Origin::Script;
    bool isAbstract = false;
    ClassInfo* parent = nullptr;
    Engine::Class* engine = nullptr;  // Engine: at once; else when committed
    const SourceFile* file = nullptr;
    Reds::Position position;
    std::vector<std::unique_ptr<FieldInfo>> fields;       // declared in the class
    std::vector<std::unique_ptr<FieldInfo>> addedFields;  // @addField
    std::map<std::string, FunctionInfo*, std::less<>> methods;
    std::map<std::string, FunctionInfo*, std::less<>> statics;

    // This class's field of that name, else its ancestors' (added fields too); null when none.
    FieldInfo* FindField(std::string_view name);
    FunctionInfo* FindMethod(std::string_view name);
    FunctionInfo* FindStatic(std::string_view name);
    bool IsA(const ClassInfo* other) const;
    // The type-system name: a native's own name, else the full name.
    std::string EngineName() const { return engine ? engine->Name() : fullName; }
};

// Structs, and the engine classes that the scripts hold by value (GameInstance).
struct StructInfo {
    std::string fullName;
    std::string shortName;
    Origin origin = Origin::Script;
    Engine::IType* engine = nullptr;
    const SourceFile* file = nullptr;
    std::vector<std::unique_ptr<FieldInfo>> fields;
    std::map<std::string, FunctionInfo*, std::less<>> statics;

    FieldInfo* FindField(std::string_view name);
};

struct EnumInfo {
    std::string fullName;
    Origin origin = Origin::Script;
    Engine::EnumType* engine = nullptr;
    std::vector<std::pair<std::string, int64_t>> values;

    std::optional<int64_t> ValueOf(std::string_view name) const;
};

// The size of an enumeration's values: the engine's, else 4 bytes unless a value needs 8.
size_t EnumBytes(const EnumInfo& en);

enum class FunctionKind : uint8_t { Member, Static, Global };
enum class BodyKind : uint8_t { Script, Native, Recording, Intrinsic };

struct ParamInfo {
    std::string name;
    const Ty* type = nullptr;
    bool optional = false;
    bool out = false;  // the argument is the caller's storage
};

struct FunctionInfo {
    FunctionInfo();
    ~FunctionInfo();

    std::string name;
    std::string fullName;  // a global's: its module, ".", its name
    FunctionKind kind = FunctionKind::Global;
    BodyKind body = BodyKind::Script;
    ClassInfo* cls = nullptr;   // owner of a member or static
    StructInfo* st = nullptr;   // owner of a struct's static
    std::vector<ParamInfo> params;
    const Ty* result = nullptr;  // the Void type when there is none
    const Reds::Function* decl = nullptr;
    const SourceFile* file = nullptr;
    Reds::AnnotationKind annotation = Reds::AnnotationKind::None;
    int intrinsic = -1;
    Engine::Function* engine = nullptr;    // natives at once; the others when committed
    Engine::Function* previous = nullptr;  // what a wrapper wraps (committed)
    std::unique_ptr<Code> code;            // a script body, compiled

    // "Class.Function" or "Function", as logs and recordings name it.
    std::string DisplayName() const;
    size_t RequiredParams() const;
};

// Makes each type once.
class TyTable {
public:
    TyTable();
    const Ty* Of(TyKind kind) const { return &primitives_[static_cast<size_t>(kind)]; }
    const Ty* RefTo(ClassInfo* cls, bool weak);
    const Ty* ArrayOf(const Ty* element);
    const Ty* StructTy(StructInfo* st);
    const Ty* EnumTy(EnumInfo* en);
    // Sets every type's engine type (once the program's own types are registered).
    void ResolveEngineTypes();

private:
    template <class Key>
    const Ty* Intern(std::map<Key, std::unique_ptr<Ty>>& made, Key key, const Ty& shape);

    std::vector<Ty> primitives_;
    std::vector<const Ty*> made_;  // the others, in the order made (an array after its element)
    std::map<std::pair<ClassInfo*, bool>, std::unique_ptr<Ty>> refs_;
    std::map<const Ty*, std::unique_ptr<Ty>> arrays_;
    std::map<StructInfo*, std::unique_ptr<Ty>> structs_;
    std::map<EnumInfo*, std::unique_ptr<Ty>> enums_;
};

// A program: everything declared by the files that load, by full name.
struct Program {
    TyTable types;
    std::vector<std::unique_ptr<ClassInfo>> classes;
    std::vector<std::unique_ptr<StructInfo>> structs;
    std::vector<std::unique_ptr<EnumInfo>> enums;
    std::vector<std::unique_ptr<FunctionInfo>> functions;
    std::map<std::string, ClassInfo*, std::less<>> classByName;
    std::map<std::string, StructInfo*, std::less<>> structByName;
    std::map<std::string, EnumInfo*, std::less<>> enumByName;
    std::map<std::string, FunctionInfo*, std::less<>> globalByName;
    // @replaceMethod and @wrapMethod functions, in file order.
    std::vector<FunctionInfo*> hooks;

    FunctionInfo* NewFunction();
};

// The type-system name of a type ("handle:entEntity", "array:String").
std::string EngineTypeName(const Ty* type);
// The engine's type (made when it is an array or reference type); null while a script type
// is not committed yet.
Engine::IType* EngineTypeOf(const Ty* type);

}  // namespace ScriptVM
