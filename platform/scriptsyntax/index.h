#pragma once
// The declaration index over a set of parsed files: every class, struct, enum and global
// function by its full name (module, ".", name), with its parent, its members and the
// annotated functions and fields bound to it. Building it resolves every type name written in
// a declaration or a body (through the file's module, its imports and the global names) and
// stores the full name in TypeRef::resolved; an unresolved or ambiguous name, a duplicate
// declaration, an unresolved import or an annotation without its class is a diagnostic.
//
// The index points into the files it was built from: they must outlive it and stay in place.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scriptsyntax/ast.h"
#include "platform/scriptsyntax/diagnostic.h"

namespace Reds {

struct ClassEntry {
    std::string fullName;
    std::string moduleName;
    const ClassDecl* decl = nullptr;
    const SourceModule* file = nullptr;
    const ClassEntry* parent = nullptr;  // null at the root or when the parent is unresolved
    // Bound by annotations, in file order: @addField fields, @addMethod methods, and the
    // @wrapMethod and @replaceMethod functions.
    std::vector<const Field*> addedFields;
    std::vector<const Function*> addedMethods;
    std::vector<const Function*> hooks;
};

struct EnumEntry {
    std::string fullName;
    const EnumDecl* decl = nullptr;
    const SourceModule* file = nullptr;
};

struct FunctionEntry {
    std::string fullName;
    const Function* decl = nullptr;
    const SourceModule* file = nullptr;
};

// A top-level annotated declaration and the class it binds to (null when that did not resolve).
struct AnnotatedEntry {
    const Function* function = nullptr;  // one of these two
    const Field* field = nullptr;
    const SourceModule* file = nullptr;
    const ClassEntry* target = nullptr;
};

bool IsBuiltInType(std::string_view name);

class DeclarationIndex {
public:
    // Indexes the files and resolves their type names; the diagnostics are appended.
    static DeclarationIndex Build(std::vector<SourceModule>& files, std::vector<Diagnostic>& diagnostics);

    const ClassEntry* FindClass(std::string_view fullName) const;
    const EnumEntry* FindEnum(std::string_view fullName) const;
    const FunctionEntry* FindFunction(std::string_view fullName) const;

    // The full name a type or function name written in `from` stands for; nothing when none
    // or several candidates of one rank match (see index.cpp for the ranks).
    std::optional<std::string> Resolve(std::string_view name, const SourceModule& from) const;

    // Whether the class is `fullName` or has it among its ancestors.
    bool Extends(const ClassEntry& type, std::string_view fullName) const;
    // The function of that name in the class (its own methods and @addMethod ones), or in its
    // ancestors when `inherited`; null when none.
    const Function* FindMethod(const ClassEntry& type, std::string_view name, bool inherited) const;

    const std::map<std::string, ClassEntry, std::less<>>& Classes() const { return classes_; }
    const std::map<std::string, EnumEntry, std::less<>>& Enums() const { return enums_; }
    const std::map<std::string, FunctionEntry, std::less<>>& Functions() const { return functions_; }
    const std::vector<AnnotatedEntry>& Annotated() const { return annotated_; }

    // The index as JSON (classes, enums, functions, annotations, modules), ordered by name.
    std::string ToJson() const;

private:
    struct Candidates;
    Candidates Lookup(std::string_view name, const SourceModule& from) const;
    void Declare(std::vector<SourceModule>& files, std::vector<Diagnostic>& diagnostics);
    void CheckImports(const SourceModule& file, std::vector<Diagnostic>& diagnostics) const;
    void ResolveFile(SourceModule& file, std::vector<Diagnostic>& diagnostics);
    void LinkParents(std::vector<Diagnostic>& diagnostics);
    void BindAnnotations(std::vector<SourceModule>& files, std::vector<Diagnostic>& diagnostics);
    bool ItemExists(std::string_view fullName) const;

    std::map<std::string, ClassEntry, std::less<>> classes_;
    std::map<std::string, EnumEntry, std::less<>> enums_;
    std::map<std::string, FunctionEntry, std::less<>> functions_;
    std::map<std::string, std::vector<std::string>, std::less<>> modules_;  // module -> item names
    std::vector<AnnotatedEntry> annotated_;
};

}  // namespace Reds
