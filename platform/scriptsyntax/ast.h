#pragma once
// The syntax tree of one script file. Plain structs: the parser fills them, the declaration
// index adds the full names of the types it resolves (TypeRef::resolved), and the checks and
// the script machine read them. Expressions and statements are one node type each, told apart
// by their kind; the comment at each kind says which members it uses.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/scriptsyntax/diagnostic.h"

namespace Reds {

struct TypeRef {
    std::string name;                // "Int32", "array", "ref", "Entity"
    std::vector<TypeRef> arguments;  // array<T>, ref<C>, wref<C>
    Position position;
    // Set by the index: the full name of the declared type ("Vantorel.WebUI.VantorelWebUISystem",
    // "Entity"), the name itself for a built-in type or a generic parameter; empty when unresolved.
    std::string resolved;
};

// "ref<Entity>", "array<Int32>": the type as written.
std::string Spell(const TypeRef& type);

enum class ExprKind {
    Integer,       // integer
    Float,         // number
    String,        // text (decoded)
    Name,          // n"..." text
    Tweak,         // t"..." text
    Resource,      // r"..." text
    Interpolated,  // pieces (one more than operands), operands: the embedded expressions
    Bool,          // integer 1 or 0
    Null,
    Identifier,    // text
    This,
    Super,
    Member,        // operands[0].text
    Call,          // operands[0] the callee (Identifier or Member), then the arguments; types: F<T>(...)
    Index,         // operands[0][operands[1]]
    New,           // types[0] the class, operands the arguments
    Array,         // operands: the items
    Cast,          // operands[0] as types[0]
    Unary,         // text the operator, operands[0]
    Binary,        // text the operator, operands[0] and [1]
    Conditional,   // operands[0] ? operands[1] : operands[2]
};

struct Expr {
    ExprKind kind = ExprKind::Null;
    Position position;
    std::string text;
    int64_t integer = 0;  // an Integer's bits: its magnitude, up to 2^64 - 1
    double number = 0;
    std::vector<std::unique_ptr<Expr>> operands;
    std::vector<TypeRef> types;
    std::vector<std::string> pieces;
};
using ExprPtr = std::unique_ptr<Expr>;

struct Stmt;
using StmtPtr = std::unique_ptr<Stmt>;
using Block = std::vector<StmtPtr>;

struct SwitchClause {
    Position position;
    ExprPtr label;  // null for default
    Block body;
};

enum class StmtKind {
    Let,         // name, type (optional), value (optional)
    Assign,      // target op value; op is "=", "+=", "-=", "*=" or "/="
    Expression,  // value
    If,          // value the condition, body, elseBody (an else-if is one If inside elseBody)
    While,       // value the condition, body
    For,         // name in value, body
    Switch,      // value, clauses
    Break,
    Continue,
    Return,      // value (optional)
    Block,       // body
};

struct Stmt {
    StmtKind kind = StmtKind::Block;
    Position position;
    std::string name;
    std::string op;
    std::optional<TypeRef> type;
    ExprPtr target;
    ExprPtr value;
    Block body;
    Block elseBody;
    std::vector<SwitchClause> clauses;
};

enum class Visibility { Default, Public, Protected, Private };

enum class AnnotationKind { None, AddField, AddMethod, WrapMethod, ReplaceMethod };
const char* AnnotationName(AnnotationKind kind);

struct Annotation {
    AnnotationKind kind = AnnotationKind::None;
    TypeRef target;  // the class it binds to
    Position position;
};

struct Parameter {
    std::string name;
    TypeRef type;
    bool optional = false;
    bool out = false;  // the callee writes to the caller's variable
    Position position;
};

struct Function {
    std::string name;
    Position position;
    Visibility visibility = Visibility::Default;
    bool isStatic = false;
    bool isNative = false;
    bool isFinal = false;
    bool isCallback = false;
    std::vector<std::string> typeParameters;  // generic natives of the declaration files
    std::vector<Parameter> parameters;
    std::optional<TypeRef> result;  // none for Void
    bool hasBody = false;
    Block body;
    Annotation annotation;
};

struct Field {
    std::string name;
    TypeRef type;
    Position position;
    Visibility visibility = Visibility::Default;
    bool isNative = false;
    bool isPersistent = false;
    Annotation annotation;
};

struct ClassDecl {
    bool isStruct = false;
    std::string name;
    Position position;
    Visibility visibility = Visibility::Default;
    bool isNative = false;
    bool isAbstract = false;
    bool isFinal = false;
    bool isImportOnly = false;
    std::optional<TypeRef> parent;
    std::vector<Field> fields;
    std::vector<Function> methods;
};

struct EnumMember {
    std::string name;
    int64_t value = 0;
    Position position;
};

struct EnumDecl {
    std::string name;
    Position position;
    Visibility visibility = Visibility::Default;
    std::vector<EnumMember> members;
};

struct Import {
    std::vector<std::string> path;  // "A.B.C" as {"A", "B", "C"}
    bool wildcard = false;          // import A.B.*
    Position position;
};

// One parsed file.
struct SourceModule {
    std::string path;
    std::string moduleName;  // empty outside any module
    Position modulePosition;
    std::vector<Import> imports;
    std::vector<ClassDecl> classes;   // classes and structs
    std::vector<EnumDecl> enums;
    std::vector<Function> functions;  // top-level, among them @addMethod, @wrapMethod, @replaceMethod
    std::vector<Field> addedFields;   // @addField
};

// Joins a module and a name: "A.B" + "C" is "A.B.C"; outside a module the name alone.
std::string FullName(const std::string& moduleName, const std::string& name);
std::string JoinPath(const std::vector<std::string>& parts);

}  // namespace Reds
