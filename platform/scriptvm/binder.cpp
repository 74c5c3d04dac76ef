/*
 * Builds a Program from the indexed declarations of parsed scripts: it matches native declarations
 * with what the engine has registered and compiles the bodies written in script. Binder works in
 * passes, each relying on the ones before: first all type names, then parents, members, globals,
 * annotated declarations, the check of overrides, and the bodies last. The passes share the
 * Program under construction, the lists that pair each class or struct with its index entry, and
 * the map from a function to its module. Declaration errors are added to the caller's problem list
 * and the work goes on, so a Program comes back even when problems were found.
 */
#include "platform/scriptvm/binder.h"

#include "platform/engine/struct_statics.h"
#include "platform/engine/struct_type.h"
#include "platform/engine/type_system.h"
#include "platform/scriptvm/compiler.h"
#include "platform/scriptvm/intrinsics.h"

namespace ScriptVM {
namespace {

using Engine::TypeSystem;

// An importonly class counts as native too: it describes something the engine is expected to have.
bool IsNativeDecl(const Reds::ClassDecl& decl) { return decl.isNative || decl.isImportOnly; }

// This overload and the next must spell a signature in the same way, because BindNative compares
// the two texts. A function with an out parameter reads like "(Int32, out Float) -> Bool", and
// without a result the arrow is left out.
std::string Signature(const Engine::Function& function) {
    std::string text = "(";
    for (size_t i = 0; i < function.Params().size(); ++i) {
        const Engine::Parameter& param = function.Params()[i];
        // The std::string around the "out " choice is needed, since two plain character pointers
        // cannot be added.
        text += (i ? ", " : "") + std::string(param.out ? "out " : "") + param.type->Name();
    }
    text += ")";
    if (function.ReturnType()) text += " -> " + function.ReturnType()->Name();
    return text;
}

// The script side of the comparison. It uses engine type names and omits a Void result, just as
// the overload above omits a null return type. Whether a parameter is optional is not spelled, so
// that never causes a mismatch with the engine.
std::string Signature(const FunctionInfo& function) {
    std::string text = "(";
    for (size_t i = 0; i < function.params.size(); ++i) {
        const ParamInfo& param = function.params[i];
        text += (i ? ", " : "") + std::string(param.out ? "out " : "") + EngineTypeName(param.type);
    }
    text += ")";
    if (function.result->kind != TyKind::Void) text += " -> " + EngineTypeName(function.result);
    return text;
}

// Compares types by pointer, so both sides must take their types from the same Program. Parameter
// names and the optional mark are not compared, so an override or a hook may differ in them.
bool SameSignature(const FunctionInfo& a, const FunctionInfo& b) {
    if (a.params.size() != b.params.size() || a.result != b.result) return false;
    for (size_t i = 0; i < a.params.size(); ++i) {
        if (a.params[i].type != b.params[i].type || a.params[i].out != b.params[i].out) return false;
    }
    return true;
}

// Works for a single Run, which moves the Program out. The index, the source map and the problem
// list are held by reference and must outlive the object.
class Binder {
public:
    Binder(const Reds::DeclarationIndex& index, const std::map<const Reds::SourceModule*, const SourceFile*>& sources,
           const BindOptions& options, std::vector<Problem>& problems)
        : program_(std::make_unique<Program>()), names_(*program_, index), index_(index), sources_(sources),
          options_(options), problems_(problems) {}

    // The order is a dependency chain. A member may use any type, so all types are declared first.
    // Annotated declarations look up existing members, so they follow the members. Overrides are
    // checked once added methods are in place, and bodies are compiled when all the names they can
    // use are known.
    std::unique_ptr<Program> Run() {
        DeclareTypes();
        LinkClasses();
        for (auto& [info, entry] : classEntries_) DeclareClassMembers(*info, *entry);
        for (auto& [info, entry] : structEntries_) DeclareStructMembers(*info, *entry);
        DeclareGlobals();
        DeclareAnnotated();
        CheckOverrides();
        CompileBodies();
        return std::move(program_);
    }

private:
    // Throws when a module is not in the map, so each module behind the index needs an entry
    // there.
    const SourceFile* Source(const Reds::SourceModule* file) const { return sources_.at(file); }
    void Report(const Reds::SourceModule* file, Reds::Position position, std::string text) {
        problems_.push_back({Source(file), position, std::move(text)});
    }
    // Decides whether a native the engine lacks is accepted silently as Recording: either its file
    // is marked as declarations or the option allows it for all files. Otherwise the gap is
    // reported.
    bool MayRecord(const Reds::SourceModule* file) const { return Source(file)->declarations || options_.recordMissingNatives; }

    void DeclareTypes();
    void DeclareClass(const Reds::ClassEntry& entry);
    void DeclareStruct(const Reds::ClassEntry& entry);
    void LinkClasses();
    void DeclareClassMembers(ClassInfo& cls, const Reds::ClassEntry& entry);
    void DeclareStructMembers(StructInfo& st, const Reds::ClassEntry& entry);
    void DeclareField(ClassInfo& cls, const Reds::Field& field, const Reds::SourceModule* file, bool added);
    FunctionInfo* DeclareFunction(const Reds::Function& decl, const Reds::SourceModule* file, FunctionKind kind);
    void DeclareMethod(ClassInfo* cls, StructInfo* st, const Reds::Function& decl, const Reds::SourceModule* file);
    void BindNative(FunctionInfo& function, Engine::Function* found, const Reds::SourceModule* file, const std::string& what);
    void DeclareGlobals();
    void DeclareAnnotated();
    void DeclareHook(const Reds::AnnotatedEntry& entry);
    void CheckOverrides();
    void CompileBodies();

    // Must stay declared before names_, because members are initialised in this order and names_
    // is built from *program_.
    std::unique_ptr<Program> program_;
    ProgramNames names_;
    const Reds::DeclarationIndex& index_;
    const std::map<const Reds::SourceModule*, const SourceFile*>& sources_;
    BindOptions options_;
    std::vector<Problem>& problems_;
    // The pointers refer to objects owned by program_ through unique_ptr, so they stay valid while
    // its vectors grow.
    std::vector<std::pair<ClassInfo*, const Reds::ClassEntry*>> classEntries_;
    std::vector<std::pair<StructInfo*, const Reds::ClassEntry*>> structEntries_;
    // Reports and CompileBody need the syntax module, while a FunctionInfo stores only its
    // SourceFile, so the module is remembered here for each declared function.
    std::map<const FunctionInfo*, const Reds::SourceModule*> moduleOf_;
};

void Binder::DeclareTypes() {
    for (const auto& [name, entry] : index_.Classes()) {
        if (entry.decl->isStruct) {
            DeclareStruct(entry);
        } else {
            DeclareClass(entry);
        }
    }
    for (const auto& [name, entry] : index_.Enums()) {
        auto en = std::make_unique<EnumInfo>();
        en->fullName = name;
        for (const Reds::EnumMember& member : entry.decl->members) en->values.emplace_back(member.name, member.value);
        Engine::IType* engine = TypeSystem::Get().FindType(Engine::CName(name));
        // A clash of kinds is reported, but the enum is still entered below, so later uses of its
        // name do not fail as well. An enum unknown to the engine is no error.
        if (engine && engine->Kind() != Engine::TypeKind::Enum) {
            Report(entry.file, entry.decl->position, name + " is a type of the engine that is no enumeration");
        }
        if (engine && engine->Kind() == Engine::TypeKind::Enum) {
            en->origin = Origin::Engine;
            en->engine = static_cast<Engine::EnumType*>(engine);
        }
        program_->enumByName[name] = en.get();
        program_->enums.push_back(std::move(en));
    }
}

// Enters the class by its full name and settles its origin. A class without a native mark is
// Script, a native one found in the engine is Engine, and a native one not found there is
// Recording. The class is entered even after a problem, so that others can still refer to it.
void Binder::DeclareClass(const Reds::ClassEntry& entry) {
    const Reds::ClassDecl& decl = *entry.decl;
    auto cls = std::make_unique<ClassInfo>();
    cls->fullName = entry.fullName;
    cls->shortName = decl.name;
    cls->file = Source(entry.file);
    cls->position = decl.position;
    cls->isAbstract = decl.isAbstract;
    Engine::IType* engine = TypeSystem::Get().FindType(Engine::CName(entry.fullName));
    auto* engineClass = engine && engine->Kind() == Engine::TypeKind::Class ? static_cast<Engine::Class*>(engine) : nullptr;
    // The engine may hold a class of this name that itself came from a script. That one does not
    // clash with a script class, and it does not satisfy a native declaration. The cast gives null
    // for a null pointer, so no separate check is needed.
    bool scripted = dynamic_cast<Engine::ScriptClass*>(engineClass) != nullptr;
    if (engine && !engineClass) Report(entry.file, decl.position, entry.fullName + " is a type of the engine that is no class");
    if (!IsNativeDecl(decl)) {
        if (engineClass && !scripted) Report(entry.file, decl.position, entry.fullName + " is a native class of the engine already");
        cls->origin = Origin::Script;
    } else if (engineClass && !scripted) {
        cls->origin = Origin::Engine;
        cls->engine = engineClass;
    } else {
        // Reached when the engine has no such type, has it only as a script class, or has a type
        // of another kind.
        if (!MayRecord(entry.file)) Report(entry.file, decl.position, "native class " + entry.fullName + " is not registered");
        cls->origin = Origin::Recording;
    }
    // The raw pointers are taken before the move below, after which cls is empty.
    program_->classByName[entry.fullName] = cls.get();
    classEntries_.emplace_back(cls.get(), &entry);
    program_->classes.push_back(std::move(cls));
}

void Binder::DeclareStruct(const Reds::ClassEntry& entry) {
    const Reds::ClassDecl& decl = *entry.decl;
    auto st = std::make_unique<StructInfo>();
    st->fullName = entry.fullName;
    st->shortName = decl.name;
    st->file = Source(entry.file);
    Engine::IType* engine = TypeSystem::Get().FindType(Engine::CName(entry.fullName));
    bool isStruct = engine && engine->Kind() == Engine::TypeKind::Struct;
    // A type declared as a struct in script may be a class in the engine. It is accepted for a
    // native struct, and DeclareMethod then looks for its functions on that class.
    bool byValueClass = engine && engine->Kind() == Engine::TypeKind::Class;
    if (!IsNativeDecl(decl)) {
        if (engine && !isStruct) Report(entry.file, decl.position, entry.fullName + " is a type of the engine that is no struct");
        st->origin = Origin::Script;
    } else if (isStruct || byValueClass) {
        st->origin = Origin::Engine;
        st->engine = engine;
    } else {
        // Here a type that was found is neither a struct nor a class, for example an enumeration.
        // The next line covers the other case, where nothing was found, so only one of the two
        // problems is reported.
        if (engine) Report(entry.file, decl.position, entry.fullName + " is a type of the engine that is no struct");
        if (!engine && !MayRecord(entry.file)) Report(entry.file, decl.position, "native struct " + entry.fullName + " is not registered");
        st->origin = Origin::Recording;
    }
    program_->structByName[entry.fullName] = st.get();
    structEntries_.emplace_back(st.get(), &entry);
    program_->structs.push_back(std::move(st));
}

// Sets the parent pointers. This needs all classes to be declared already, since a parent may come
// later in the index than its child.
void Binder::LinkClasses() {
    auto root = program_->classByName.find("IScriptable");
    for (auto& [cls, entry] : classEntries_) {
        // A script class that names no parent extends the root, as the engine makes it.
        bool rooted = cls->origin == Origin::Script && root != program_->classByName.end() && root->second != cls;
        // The default root applies only to script classes, only if IScriptable is itself declared,
        // and not to IScriptable itself, which would otherwise become its own parent.
        if (!entry->parent && rooted) cls->parent = root->second;
        if (!entry->parent) continue;
        // The lookup throws for an unknown name, so a parent named by the index must have been
        // declared as a class by DeclareTypes.
        ClassInfo* parent = program_->classByName.at(entry->parent->fullName);
        cls->parent = parent;
        // The engine pointer is set only for classes of Engine origin, so the relation can be
        // asked for only when both sides have one.
        bool checkable = cls->origin == Origin::Engine && parent->origin == Origin::Engine;
        if (checkable && !cls->engine->IsA(parent->engine)) {
            Report(entry->file, entry->decl->parent->position, cls->fullName + " does not extend " + parent->fullName + " in the engine");
        }
        // A registered class whose parent is not registered contradicts the engine's own
        // hierarchy. Only a file marked as declarations may state this; recordMissingNatives does
        // not lift the rule, unlike in MayRecord.
        if (cls->origin == Origin::Engine && parent->origin != Origin::Engine && !Source(entry->file)->declarations) {
            Report(entry->file, entry->decl->parent->position, cls->fullName + " cannot extend " + parent->fullName + ", which the engine lacks");
        }
    }
}

// Handles both fields written in a class and, with `added` set, fields from @addField. A field
// whose type cannot be resolved or is Void is dropped after the report; with the other problems
// the field is still entered, so that uses of it resolve.
void Binder::DeclareField(ClassInfo& cls, const Reds::Field& decl, const Reds::SourceModule* file, bool added) {
    const Ty* type = nullptr;
    try {
        type = names_.TypeOf(decl.type);
    } catch (const CompileError& error) {
        Report(file, error.position, error.text);
        return;
    }
    if (type->kind == TyKind::Void) {
        Report(file, decl.position, "a field cannot be Void");
        return;
    }
    auto field = std::make_unique<FieldInfo>();
    field->name = decl.name;
    field->type = type;
    field->position = decl.position;
    // An added field goes into its own list and never takes an engine offset, even when the class
    // is an engine class.
    if (added) {
        if (cls.FindField(decl.name)) Report(file, decl.position, cls.fullName + " has a field " + decl.name + " already");
        field->place = FieldInfo::Place::Added;
        cls.addedFields.push_back(std::move(field));
        return;
    }
    for (const auto& other : cls.fields) {
        if (other->name == decl.name) Report(file, decl.position, "field " + decl.name + " is declared twice");
    }
    if (cls.origin == Origin::Script && decl.isNative) Report(file, decl.position, "a script class has no native fields");
    if (cls.origin == Origin::Engine) {
        const Engine::Property* property = cls.engine->FindProperty(decl.name);
        std::string what = "native field " + cls.shortName + "." + decl.name;
        // Types are compared by their engine names, because the two sides describe a type with
        // different objects.
        if (property && property->type->Name() != EngineTypeName(type)) {
            Report(file, decl.position, what + " is a " + property->type->Name() + " in the engine");
        }
        if (property) {
            field->place = FieldInfo::Place::Native;
            // The offset comes from the engine's property, not from the order in which the script
            // lists the fields.
            field->offset = property->offset;
        } else {
            // A field the engine's class does not have: kept beside each object.
            if (decl.isNative && !MayRecord(file)) Report(file, decl.position, what + " is not registered");
            field->place = FieldInfo::Place::Added;
        }
    }
    cls.fields.push_back(std::move(field));
}

// Creates the function and resolves its signature, for methods, globals and hooks alike. It sets
// the body kind only if there is a script body; for a native the caller has to decide.
FunctionInfo* Binder::DeclareFunction(const Reds::Function& decl, const Reds::SourceModule* file, FunctionKind kind) {
    FunctionInfo* function = program_->NewFunction();
    function->name = decl.name;
    function->kind = kind;
    function->decl = &decl;
    function->file = Source(file);
    function->annotation = decl.annotation.kind;
    // The result starts as Void so that it is a valid type even if resolving the signature fails
    // below.
    function->result = program_->types.Of(TyKind::Void);
    moduleOf_[function] = file;
    bool generic = !decl.typeParameters.empty();
    // One try covers the whole signature, so the first bad type ends it: the remaining parameters
    // are not added, the result stays Void, and one problem is reported.
    try {
        for (const Reds::Parameter& param : decl.parameters) {
            // The type parameters of a generic function have no type at this point, so Void stands
            // in for each parameter, and the test for a real Void parameter is skipped.
            const Ty* type = generic ? program_->types.Of(TyKind::Void) : names_.TypeOf(param.type);
            if (!generic && type->kind == TyKind::Void) throw CompileError{param.position, "a parameter cannot be Void"};
            if (param.out && param.optional) throw CompileError{param.position, "an out parameter cannot be optional"};
            function->params.push_back({param.name, type, param.optional, param.out});
        }
        if (decl.result && !generic) function->result = names_.TypeOf(*decl.result);
    } catch (const CompileError& error) {
        Report(file, error.position, error.text);
    }
    if (decl.hasBody) {
        function->body = BodyKind::Script;
        if (generic) Report(file, decl.position, "a script function cannot be generic");
    }
    return function;
}

// Ties a native declaration to the engine function that was found. Without one the function
// becomes Recording, whether or not the gap was reported.
void Binder::BindNative(FunctionInfo& function, Engine::Function* found, const Reds::SourceModule* file, const std::string& what) {
    if (!found) {
        if (!MayRecord(file)) Report(file, function.decl->position, what + " is not registered");
        function.body = BodyKind::Recording;
        return;
    }
    bool wantsMember = function.kind == FunctionKind::Member;
    bool isMember = found->Kind() == Engine::FunctionKind::Member;
    // A member and a static function never match, even with equal parameters. On a mismatch the
    // problem shows both signatures, and the function is bound all the same so that the remaining
    // passes can continue.
    if (wantsMember != isMember || Signature(function) != Signature(*found)) {
        Report(file, function.decl->position, what + Signature(function) + " is registered as " +
                                                   (isMember ? "" : "static ") + found->FullName() + Signature(*found));
    }
    function.body = BodyKind::Native;
    function.engine = found;
}

// Exactly one of cls and st must be set; it names the owner. The same code serves members written
// in the type and those from @addMethod.
void Binder::DeclareMethod(ClassInfo* cls, StructInfo* st, const Reds::Function& decl, const Reds::SourceModule* file) {
    // A function of a struct is filed as static even if it was not declared so; the missing word
    // is reported below.
    bool isStatic = decl.isStatic || st;
    FunctionInfo* function = DeclareFunction(decl, file, isStatic ? FunctionKind::Static : FunctionKind::Member);
    function->cls = cls;
    function->st = st;
    auto& list = cls ? (isStatic ? cls->statics : cls->methods) : st->statics;
    std::string owner = cls ? cls->fullName : st->fullName;
    if (list.contains(decl.name)) Report(file, decl.position, owner + "." + decl.name + " is declared twice");
    // After a duplicate the later declaration takes over the name.
    list[decl.name] = function;
    if (st && !decl.isStatic) Report(file, decl.position, "a struct's functions are static");
    if (decl.hasBody) return;
    if (!decl.typeParameters.empty()) Report(file, decl.position, "a generic native that is no built-in");
    std::string what = "native " + (cls ? cls->shortName : st->shortName) + "." + decl.name;
    Origin origin = cls ? cls->origin : st->origin;
    if (origin == Origin::Script) {
        Report(file, decl.position, owner + "." + decl.name + " needs a body");
        return;
    }
    // The owner itself is not registered, which DeclareClass or DeclareStruct has dealt with, so
    // its functions are not reported one by one.
    if (origin == Origin::Recording) {
        function->body = BodyKind::Recording;
        return;
    }
    Engine::Function* found = nullptr;
    if (cls) {
        found = isStatic ? cls->engine->FindStaticFunction(Engine::CName(decl.name)) : cls->engine->FindFunction(Engine::CName(decl.name));
    } else if (st->engine->Kind() == Engine::TypeKind::Class) {
        found = static_cast<Engine::Class*>(st->engine)->FindStaticFunction(Engine::CName(decl.name));
    } else if (Engine::Class* holder = Engine::StructStatics(Engine::CName(st->engine->Name()))) {
        found = holder->FindStaticFunction(Engine::CName(decl.name));
    }
    BindNative(*function, found, file, what);
}

void Binder::DeclareClassMembers(ClassInfo& cls, const Reds::ClassEntry& entry) {
    for (const Reds::Field& field : entry.decl->fields) DeclareField(cls, field, entry.file, false);
    for (const Reds::Function& method : entry.decl->methods) DeclareMethod(&cls, nullptr, method, entry.file);
}

void Binder::DeclareStructMembers(StructInfo& st, const Reds::ClassEntry& entry) {
    // This is null for script and recorded structs, and also for a native struct that is a class
    // in the engine. In that last case each declared field is reported below.
    auto* engineStruct = dynamic_cast<Engine::StructType*>(st.engine);
    for (const Reds::Field& decl : entry.decl->fields) {
        const Ty* type = nullptr;
        try {
            type = names_.TypeOf(decl.type);
        } catch (const CompileError& error) {
            Report(entry.file, error.position, error.text);
            continue;
        }
        auto field = std::make_unique<FieldInfo>();
        field->name = decl.name;
        field->type = type;
        field->position = decl.position;
        if (st.origin == Origin::Engine) {
            const Engine::Property* property = engineStruct ? engineStruct->FindField(decl.name) : nullptr;
            // Stricter than for classes: a field of an engine struct must exist there with the
            // same type, and it is left out otherwise. A struct has no place for added fields.
            if (!property || property->type->Name() != EngineTypeName(type)) {
                Report(entry.file, decl.position, "field " + st.shortName + "." + decl.name + " is not a " + type->Spell() + " of the engine's struct");
                continue;
            }
            field->place = FieldInfo::Place::Native;
            field->offset = property->offset;
        }
        st.fields.push_back(std::move(field));
    }
    for (const Reds::Function& method : entry.decl->methods) DeclareMethod(nullptr, &st, method, entry.file);
}

void Binder::DeclareGlobals() {
    for (const auto& [fullName, entry] : index_.Functions()) {
        const Reds::Function& decl = *entry.decl;
        FunctionInfo* function = DeclareFunction(decl, entry.file, FunctionKind::Global);
        function->fullName = fullName;
        program_->globalByName[fullName] = function;
        if (decl.hasBody) continue;
        // Built-ins are recognised before the check for type parameters, so a built-in may be
        // generic, while any other generic native is refused.
        if (IsIntrinsic(decl.name)) {
            function->body = BodyKind::Intrinsic;
            continue;
        }
        if (!decl.typeParameters.empty()) {
            Report(entry.file, decl.position, "a generic native that is no built-in");
            continue;
        }
        // A global native keeps its declared name in any module.
        BindNative(*function, TypeSystem::Get().GetFunction(Engine::CName(decl.name)), entry.file, "native " + decl.name);
    }
}

void Binder::DeclareAnnotated() {
    for (const Reds::AnnotatedEntry& entry : index_.Annotated()) {
        if (!entry.target) continue;  // the index reported it
        ClassInfo* cls = nullptr;
        StructInfo* st = nullptr;
        // The target is either a class or a struct, so one of the two lookups is expected to
        // succeed, and the code below uses st without a check whenever cls is null.
        if (auto found = program_->classByName.find(entry.target->fullName); found != program_->classByName.end()) cls = found->second;
        if (auto found = program_->structByName.find(entry.target->fullName); found != program_->structByName.end()) st = found->second;
        if (entry.field) {
            if (!cls) {
                Report(entry.file, entry.field->position, "@addField(" + entry.target->fullName + "): a struct has no added fields");
                continue;
            }
            DeclareField(*cls, *entry.field, entry.file, true);
            continue;
        }
        const Reds::Function& decl = *entry.function;
        // Any annotation on a function other than @addMethod wraps or replaces an existing one.
        if (decl.annotation.kind != Reds::AnnotationKind::AddMethod) {
            DeclareHook(entry);
            continue;
        }
        // Looks among both methods and statics, because DeclareMethod checks only the list it
        // writes to: a static F added beside a method F would pass there.
        bool taken = cls ? (cls->FindMethod(decl.name) || cls->FindStatic(decl.name)) : st->statics.contains(decl.name);
        if (taken) {
            Report(entry.file, decl.position, "@addMethod(" + entry.target->fullName + "): " + decl.name + " is a member already");
            continue;
        }
        DeclareMethod(cls, st, decl, entry.file);
    }
}

// Declares a function that wraps or replaces a method. It is kept in the hooks and not among the
// members of the class, so the original stays the one found by name.
void Binder::DeclareHook(const Reds::AnnotatedEntry& entry) {
    const Reds::Function& decl = *entry.function;
    std::string annotation = std::string("@") + Reds::AnnotationName(decl.annotation.kind) + "(" + entry.target->fullName + ")";
    auto found = program_->classByName.find(entry.target->fullName);
    if (found == program_->classByName.end()) {
        Report(entry.file, decl.position, annotation + ": a struct's functions cannot be wrapped or replaced");
        return;
    }
    ClassInfo* cls = found->second;
    // The static mark on the hook selects the list to search, so a hook written without `static`
    // does not find a static function.
    FunctionInfo* original = decl.isStatic ? cls->FindStatic(decl.name) : cls->FindMethod(decl.name);
    if (!original) {
        Report(entry.file, decl.position, annotation + ": no method " + decl.name);
        return;
    }
    if (!decl.hasBody) Report(entry.file, decl.position, annotation + " " + decl.name + " needs a body");
    // The kind is taken from the original, so that both are called in the same way.
    FunctionInfo* hook = DeclareFunction(decl, entry.file, original->kind);
    hook->cls = cls;
    if (!SameSignature(*hook, *original)) {
        Report(entry.file, decl.position, annotation + " " + decl.name + Signature(*hook) + " differs from " + Signature(*original));
    }
    program_->hooks.push_back(hook);
}

// Compares each method with the one of the same name found from its parent. For example, F(Int32)
// under a parent with F(Float) is reported. Static functions are not compared, since only the
// methods are walked.
void Binder::CheckOverrides() {
    for (const auto& cls : program_->classes) {
        if (!cls->parent) continue;
        for (const auto& [name, method] : cls->methods) {
            const FunctionInfo* base = cls->parent->FindMethod(name);
            if (!base || SameSignature(*method, *base)) continue;
            Report(moduleOf_.at(method), method->decl->position,
                   cls->fullName + "." + name + Signature(*method) + " overrides " + base->DisplayName() + Signature(*base) +
                       " with another signature");
        }
    }
}

// The error is caught per function, so one faulty body gives one problem and the other bodies are
// still compiled. Exceptions other than CompileError pass through to the caller.
void Binder::CompileBodies() {
    for (const auto& function : program_->functions) {
        if (function->body != BodyKind::Script) continue;
        try {
            CompileBody(names_, *function, *moduleOf_.at(function.get()));
        } catch (const CompileError& error) {
            Report(moduleOf_.at(function.get()), error.position, error.text);
        }
    }
}

}  // namespace

// The Program keeps pointers to the syntax declarations and to the source files, so the index's
// modules and the SourceFile objects must live as long as these are used. New problems are
// appended; what the list already holds is not cleared.
std::unique_ptr<Program> BuildProgram(const Reds::DeclarationIndex& index,
                                      const std::map<const Reds::SourceModule*, const SourceFile*>& sources,
                                      const BindOptions& options, std::vector<Problem>& problems) {
    return Binder(index, sources, options, problems).Run();
}

}  // namespace ScriptVM
