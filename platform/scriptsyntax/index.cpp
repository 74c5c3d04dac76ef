/*
 * Builds a table of the names declared across a set of parsed script files and answers name,
 * parent and method lookups from it. Build first collects the declarations, then checks imports
 * and writes full names into the type references, and last links classes to their parents and
 * attaches annotated functions and fields to their classes. Findings are appended to the caller's
 * diagnostics and do not stop the work. The entries point into the caller's files, so those must
 * stay alive and unmoved while the index is used.
 */
#include "platform/scriptsyntax/index.h"

#include <array>
#include <set>

namespace Reds {
namespace {

// Generic types are listed by bare name, since a TypeRef keeps its arguments apart: array<Int32>
// is looked up as "array" and then "Int32".
constexpr std::array kBuiltInTypes = {"Void",   "Bool",   "Int8",   "Int16",  "Int32",  "Int64",   "Uint8",
                                      "Uint16", "Uint32", "Uint64", "Float",  "Double", "String",  "CName",
                                      "TweakDBID", "ResRef", "array", "ref",  "wref"};

Diagnostic ErrorAt(const SourceModule& file, Position position, std::string text, std::string tag = "") {
    return {file.path, position, Severity::Error, std::move(tag), std::move(text)};
}

// Uses the same path:line:column form as FormatDiagnostic, so the place of a first declaration
// reads like the start of a finding.
std::string Where(const SourceModule& file, Position position) {
    return file.path + ":" + std::to_string(position.line) + ":" + std::to_string(position.column);
}

// Calls `visit` for every type written inside a body: variable types, `new C`, `as C`, F<T>.
template <class Visit>
void VisitExprTypes(Expr& expr, const Visit& visit) {
    // Only the outermost type of each reference is passed on; going into its arguments is left to
    // the visitor. Operands are dereferenced unchecked, so the tree must hold no null ones.
    for (TypeRef& type : expr.types) visit(type);
    for (ExprPtr& operand : expr.operands) VisitExprTypes(*operand, visit);
}

// Tests which members are filled instead of switching on the statement kind, as members a kind
// does not use stay empty. Recursion covers nested bodies, else branches and switch clauses; a
// default clause has a null label.
template <class Visit>
void VisitBlockTypes(Block& block, const Visit& visit) {
    for (StmtPtr& stmt : block) {
        if (stmt->type) visit(*stmt->type);
        if (stmt->target) VisitExprTypes(*stmt->target, visit);
        if (stmt->value) VisitExprTypes(*stmt->value, visit);
        VisitBlockTypes(stmt->body, visit);
        VisitBlockTypes(stmt->elseBody, visit);
        for (SwitchClause& clause : stmt->clauses) {
            if (clause.label) VisitExprTypes(*clause.label, visit);
            VisitBlockTypes(clause.body, visit);
        }
    }
}

}  // namespace

bool IsBuiltInType(std::string_view name) {
    // Comparing as string_view matches the text, not the pointers, and is case-sensitive.
    for (std::string_view builtIn : kBuiltInTypes) {
        if (builtIn == name) return true;
    }
    return false;
}

// Candidates of one name, by rank: the file's own module, the items it imports by name, the
// modules it imports with "*", the names outside any module. The first rank with a match
// decides; two matches within one rank make the name ambiguous.
struct DeclarationIndex::Candidates {
    // Lookup fills at most one of the two members. Both empty means that nothing matched.
    std::optional<std::string> found;
    std::vector<std::string> ambiguous;
};

// All files are declared before any is resolved, so a file can use a name that a later one
// declares. LinkParents and BindAnnotations read TypeRef::resolved and therefore have to wait
// until ResolveFile has gone through every file.
DeclarationIndex DeclarationIndex::Build(std::vector<SourceModule>& files, std::vector<Diagnostic>& diagnostics) {
    DeclarationIndex index;
    index.Declare(files, diagnostics);
    for (SourceModule& file : files) {
        index.CheckImports(file, diagnostics);
        index.ResolveFile(file, diagnostics);
    }
    index.LinkParents(diagnostics);
    index.BindAnnotations(files, diagnostics);
    return index;
}

void DeclarationIndex::Declare(std::vector<SourceModule>& files, std::vector<Diagnostic>& diagnostics) {
    // Shared by classes, enums and plain functions, so a function with the full name of a class
    // counts as a second declaration. The first one keeps the name; later ones are reported and
    // stay out of the tables.
    std::map<std::string, std::string, std::less<>> firstSeen;  // full name -> where
    auto claim = [&](const SourceModule& file, const std::string& fullName, Position position) {
        auto [it, fresh] = firstSeen.emplace(fullName, Where(file, position));
        if (!fresh) diagnostics.push_back(ErrorAt(file, position, fullName + " is declared twice (first at " + it->second + ")"));
        if (fresh) modules_[file.moduleName].push_back(fullName);
        return fresh;
    };
    for (SourceModule& file : files) {
        // Registers the module even if its files declare nothing, so that a wildcard import of it
        // is still found.
        modules_.try_emplace(file.moduleName);
        for (const ClassDecl& decl : file.classes) {
            std::string fullName = FullName(file.moduleName, decl.name);
            if (!claim(file, fullName, decl.position)) continue;
            // The parent and the three lists start empty; LinkParents and BindAnnotations fill
            // them once the types are resolved.
            classes_[fullName] = ClassEntry{fullName, file.moduleName, &decl, &file, nullptr, {}, {}, {}};
        }
        for (const EnumDecl& decl : file.enums) {
            std::string fullName = FullName(file.moduleName, decl.name);
            if (claim(file, fullName, decl.position)) enums_[fullName] = EnumEntry{fullName, &decl, &file};
        }
        for (const Function& function : file.functions) {
            // Annotated functions belong to the class they name, not to the module. Skipping them
            // here lets several files wrap the same method without being reported as duplicates.
            if (function.annotation.kind != AnnotationKind::None) continue;
            std::string fullName = FullName(file.moduleName, function.name);
            if (claim(file, fullName, function.position)) functions_[fullName] = FunctionEntry{fullName, &function, &file};
        }
    }
}

bool DeclarationIndex::ItemExists(std::string_view fullName) const {
    return classes_.contains(fullName) || enums_.contains(fullName) || functions_.contains(fullName);
}

void DeclarationIndex::CheckImports(const SourceModule& file, std::vector<Diagnostic>& diagnostics) const {
    for (const Import& import : file.imports) {
        std::string name = JoinPath(import.path);
        // A wildcard needs a module of exactly that name: with only module A.B declared, "import
        // A.B.*" is found and "import A.*" is not.
        bool found = import.wildcard ? modules_.contains(name) : ItemExists(name);
        if (!found) diagnostics.push_back(ErrorAt(file, import.position, "unresolved import " + name + (import.wildcard ? ".*" : "")));
    }
}

DeclarationIndex::Candidates DeclarationIndex::Lookup(std::string_view name, const SourceModule& from) const {
    // Built-in names come before every rank, so a declaration with the same short name cannot hide
    // them.
    if (IsBuiltInType(name)) return {std::string(name), {}};
    std::string own = FullName(from.moduleName, std::string(name));
    if (ItemExists(own)) return {own, {}};
    // The first round takes imports by name, the second those with a wildcard, so a named import
    // beats a wildcard one.
    for (bool wildcard : {false, true}) {
        // A set, so importing the same item twice is one match and no ambiguity; its sorted order
        // also keeps the reported candidates stable.
        std::set<std::string> matches;
        for (const Import& import : from.imports) {
            if (import.wildcard != wildcard) continue;
            if (!wildcard && import.path.back() != name) continue;
            // For the name C, "import A.B.*" tries A.B.C. "import A.B.C" gives the same candidate,
            // but only because its last part is C.
            std::string candidate = wildcard ? JoinPath(import.path) + "." + std::string(name) : JoinPath(import.path);
            // An import whose item does not exist adds no match, so the search goes on to the next
            // rank. CheckImports has already reported it.
            if (ItemExists(candidate)) matches.insert(candidate);
        }
        if (matches.size() == 1) return {*matches.begin(), {}};
        if (matches.size() > 1) return {std::nullopt, {matches.begin(), matches.end()}};
    }
    // Besides names outside any module, this accepts a name given in full, such as "A.B.C".
    if (ItemExists(name)) return {std::string(name), {}};
    return {};
}

std::optional<std::string> DeclarationIndex::Resolve(std::string_view name, const SourceModule& from) const {
    return Lookup(name, from).found;
}

void DeclarationIndex::ResolveFile(SourceModule& file, std::vector<Diagnostic>& diagnostics) {
    // Generic parameters of the function being visited. The lambdas below share this list; it is
    // empty outside functions, so class parents and field types see none.
    std::vector<std::string> typeParameters;
    // A lambda cannot name itself, so it receives itself as an argument in order to recurse.
    auto resolve = [&](auto& self, TypeRef& type) -> void {
        // Arguments go first because the paths below return early: in array<Foo>, Foo is resolved
        // even though "array" ends the call at once.
        for (TypeRef& argument : type.arguments) self(self, argument);
        for (const std::string& parameter : typeParameters) {
            // A generic parameter hides any declared type of the same name and resolves to itself.
            if (parameter == type.name) {
                type.resolved = type.name;
                return;
            }
        }
        Candidates candidates = Lookup(type.name, file);
        type.resolved.clear();  // a file indexed again (the machine's next round) keeps no old answer
        if (candidates.found) {
            type.resolved = *candidates.found;
            return;
        }
        // Only the first two candidates are named, even when more match.
        std::string text = candidates.ambiguous.size() > 1
                               ? "ambiguous name " + type.name + ": " + candidates.ambiguous[0] + " or " + candidates.ambiguous[1]
                               : "unresolved name " + type.name;
        diagnostics.push_back(ErrorAt(file, type.position, text));
    };
    auto visit = [&](TypeRef& type) { resolve(resolve, type); };
    // An annotation's class: a missing one is the hook check's finding.
    auto visitTarget = [&](const Annotation& annotation, TypeRef& target) {
        target.resolved.clear();
        // Any kind of item passes here, including an enum or a built-in type. BindAnnotations
        // later rejects those that are not classes.
        if (auto found = Lookup(target.name, file).found) {
            target.resolved = *found;
            return;
        }
        diagnostics.push_back(ErrorAt(file, target.position,
                                      std::string("@") + AnnotationName(annotation.kind) + "(" + target.name + "): no class " + target.name,
                                      "hook"));
    };
    auto visitFunction = [&](Function& function) {
        // Set before the signature is visited, since parameter and result types may use the
        // generic parameters as well as the body.
        typeParameters = function.typeParameters;
        for (Parameter& parameter : function.parameters) visit(parameter.type);
        if (function.result) visit(*function.result);
        VisitBlockTypes(function.body, visit);
        typeParameters.clear();
    };
    for (ClassDecl& decl : file.classes) {
        if (decl.parent) visit(*decl.parent);
        for (Field& field : decl.fields) visit(field.type);
        for (Function& method : decl.methods) visitFunction(method);
    }
    for (Function& function : file.functions) {
        if (function.annotation.kind != AnnotationKind::None) visitTarget(function.annotation, function.annotation.target);
        visitFunction(function);
    }
    for (Field& field : file.addedFields) {
        visitTarget(field.annotation, field.annotation.target);
        visit(field.type);
    }
}

void DeclarationIndex::LinkParents(std::vector<Diagnostic>& diagnostics) {
    for (auto& [name, entry] : classes_) {
        // An unresolved parent was already reported by ResolveFile, so it is skipped without a
        // second finding.
        if (!entry.decl->parent || entry.decl->parent->resolved.empty()) continue;
        auto parent = classes_.find(entry.decl->parent->resolved);
        // Enums, functions and built-in types resolve to a name but are not in classes_; structs
        // are there and need their own test.
        if (parent == classes_.end() || parent->second.decl->isStruct) {
            diagnostics.push_back(ErrorAt(*entry.file, entry.decl->parent->position,
                                          name + " cannot extend " + entry.decl->parent->resolved + ": it is not a class"));
            continue;
        }
        // Points at another entry of the same table, so entries must not be removed or moved from
        // here on.
        entry.parent = &parent->second;
    }
    // A cycle would make every walk up the parents endless: cut it where it closes.
    for (auto& [name, entry] : classes_) {
        size_t steps = 0;
        for (const ClassEntry* at = entry.parent; at; at = at->parent) {
            // With A extending B and B extending A, the walk from A goes to B and back to A, so A
            // is reported and loses its parent; the walk from B then ends at A. The step limit
            // stops a class that leads into a cycle without being on it, since its own entry would
            // never come up.
            if (at == &entry || ++steps > classes_.size()) {
                diagnostics.push_back(ErrorAt(*entry.file, entry.decl->position, name + " extends itself"));
                entry.parent = nullptr;
                break;
            }
        }
    }
}

void DeclarationIndex::BindAnnotations(std::vector<SourceModule>& files, std::vector<Diagnostic>& diagnostics) {
    auto target = [&](const SourceModule& file, const Annotation& annotation) -> ClassEntry* {
        // Returns null for a target that is no class. An empty resolved name was reported by
        // ResolveFile, so only a name that resolved to something else is reported here.
        auto found = classes_.find(annotation.target.resolved);
        if (found != classes_.end()) return &found->second;
        if (!annotation.target.resolved.empty()) {
            diagnostics.push_back(ErrorAt(file, annotation.target.position,
                                          std::string("@") + AnnotationName(annotation.kind) + "(" +
                                              annotation.target.name + "): not a class",
                                          "hook"));
        }
        return nullptr;
    };
    for (SourceModule& file : files) {
        for (const Function& function : file.functions) {
            if (function.annotation.kind == AnnotationKind::None) continue;
            ClassEntry* type = target(file, function.annotation);
            // Recorded even when the class is null, so annotated_ also lists the annotations that
            // bind to nothing. Exactly one of the first two pointers is set, telling a function
            // from a field.
            annotated_.push_back({&function, nullptr, &file, type});
            if (!type) continue;
            // Added methods become members that FindMethod can return. Wrapping and replacing
            // functions go to hooks, which FindMethod does not search. Both lists keep the order
            // of the files and of the functions within them.
            if (function.annotation.kind == AnnotationKind::AddMethod) {
                type->addedMethods.push_back(&function);
            } else {
                type->hooks.push_back(&function);
            }
        }
        for (const Field& field : file.addedFields) {
            ClassEntry* type = target(file, field.annotation);
            annotated_.push_back({nullptr, &field, &file, type});
            if (type) type->addedFields.push_back(&field);
        }
    }
}

// The returned pointer refers to the index's own entry and is null for an unknown name. The name
// must be the full one, as Resolve returns it; no import or module rule is applied here.
const ClassEntry* DeclarationIndex::FindClass(std::string_view fullName) const {
    auto found = classes_.find(fullName);
    return found == classes_.end() ? nullptr : &found->second;
}

const EnumEntry* DeclarationIndex::FindEnum(std::string_view fullName) const {
    auto found = enums_.find(fullName);
    return found == enums_.end() ? nullptr : &found->second;
}

const FunctionEntry* DeclarationIndex::FindFunction(std::string_view fullName) const {
    auto found = functions_.find(fullName);
    return found == functions_.end() ? nullptr : &found->second;
}

bool DeclarationIndex::Extends(const ClassEntry& type, std::string_view fullName) const {
    // Starts at the class itself, so a class counts as extending itself. The walk ends because
    // LinkParents cut the cycles.
    for (const ClassEntry* at = &type; at; at = at->parent) {
        if (at->fullName == fullName) return true;
    }
    return false;
}

const Function* DeclarationIndex::FindMethod(const ClassEntry& type, std::string_view name, bool inherited) const {
    // Without inherited the loop stops after the class itself. Otherwise the nearest class wins,
    // so an overriding method is found before the one in its parent.
    for (const ClassEntry* at = &type; at; at = inherited ? at->parent : nullptr) {
        for (const Function& method : at->decl->methods) {
            if (method.name == name) return &method;
        }
        // Within one class, declared methods come before added ones. Matching is by name alone, so
        // the first method with the name is returned, whatever its parameters.
        for (const Function* method : at->addedMethods) {
            if (method->name == name) return method;
        }
    }
    return nullptr;
}

}  // namespace Reds
