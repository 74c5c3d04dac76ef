/*
 * Turns a checked program into engine types and functions, in stages that CommitProgram runs in a
 * fixed order. Each stage leaves what it made on the program's own records, in engine, offset or
 * added, and later stages read it from there, so a stage can't be moved ahead of one it depends
 * on. Functions come last, because their parameters and results are given by engine type names. As
 * functions go onto classes and into the global table, EngineChanges collects one closure per
 * change, and Revert runs them from last to first.
 */
#include "platform/scriptvm/commit.h"

#include <set>

#include "platform/engine/enum_type.h"
#include "platform/engine/script_functions.h"
#include "platform/engine/struct_statics.h"
#include "platform/engine/struct_type.h"
#include "platform/engine/type_system.h"
#include "platform/scriptvm/recording.h"
#include "platform/scriptvm/runtime.h"

namespace ScriptVM {
namespace {

using Engine::TypeSystem;

// Walks copies of the two lists, so that removing a function from the class can't disturb the loop
// over it.
void ClearFunctions(Engine::Class* cls) {
    for (Engine::Function* function : std::vector<Engine::Function*>(cls->Functions())) cls->RemoveFunction(function->FullNameHash());
    for (Engine::Function* function : std::vector<Engine::Function*>(cls->StaticFunctions())) {
        cls->RemoveStaticFunction(function->FullNameHash());
    }
}

void CommitEnums(Program& program) {
    TypeSystem& types = TypeSystem::Get();
    for (const auto& en : program.enums) {
        if (en->origin == Origin::Engine) {
            // An engine enumeration takes the program's values only while it has none; values
            // already there stay as they are.
            if (en->engine->Values().empty()) en->engine->SetValues(en->values);
            continue;
        }
        // An enumeration already registered under this name is kept and given the new values, so
        // pointers to it stay good.
        auto* existing = dynamic_cast<Engine::EnumType*>(types.GetType(Engine::CName(en->fullName)));
        if (!existing) {
            existing = new Engine::EnumType(en->fullName, static_cast<uint8_t>(EnumBytes(*en)));  // types live as long as the process
            types.RegisterType(existing, types.NextAsyncTypeId());
        }
        existing->SetValues(en->values);
        en->engine = existing;
    }
}

// Depth first, with the parent pushed before the class. If C extends B and B extends A, visiting C
// first gives A, B, C, and later visits to A and B add nothing. The class enters seen before the
// recursion, so each is listed once. A parent reached only through its child is listed too.
void VisitParentsFirst(ClassInfo* cls, std::set<ClassInfo*>& seen, std::vector<ClassInfo*>& order) {
    if (!cls || !seen.insert(cls).second) return;
    VisitParentsFirst(cls->parent, seen, order);
    order.push_back(cls);
}

std::vector<ClassInfo*> ParentsFirst(Program& program) {
    std::set<ClassInfo*> seen;
    std::vector<ClassInfo*> order;
    for (const auto& cls : program.classes) VisitParentsFirst(cls.get(), seen, order);
    return order;
}

void CommitClasses(const std::vector<ClassInfo*>& order, EngineChanges& changes) {
    TypeSystem& types = TypeSystem::Get();
    for (ClassInfo* cls : order) {
        if (cls->origin == Origin::Engine) continue;
        // The parent comes earlier in order, so its engine class is already set here. A class with
        // no parent goes under IScriptable.
        Engine::Class* parent = cls->parent ? cls->parent->engine : types.GetClass("IScriptable");
        Engine::Class* defined = Engine::DefineScriptClass(cls->fullName, parent);
        defined->parent = parent;
        defined->flags = (cls->isAbstract ? Engine::kClassAbstract : 0u) | (cls->origin == Origin::Recording ? Engine::kClassNative : 0u);
        // Starts the class with no functions, so that one the program no longer defines doesn't
        // linger; CommitFunctions fills it again.
        ClearFunctions(defined);
        cls->engine = defined;
        changes.NoteScriptClass(defined);
    }
}

// Lays out the structs held by value before the struct that holds them, since its offsets depend
// on their sizes: if A has a field of type B, B is redefined first even when A is listed first. A
// struct goes into done before its fields are walked, so it is laid out once however many others
// hold it.
void LayOutStruct(StructInfo* st, std::set<StructInfo*>& done) {
    if (st->origin == Origin::Engine || !done.insert(st).second) return;
    std::vector<std::pair<std::string, Engine::IType*>> fields;
    for (const auto& field : st->fields) {
        if (field->type->kind == TyKind::Struct) LayOutStruct(field->type->st, done);
        fields.emplace_back(field->name, EngineTypeOf(field->type));
    }
    auto* type = static_cast<Engine::StructType*>(st->engine);
    type->Redefine(fields);
    // The engine type decides the layout; the offsets are copied back for the program's own use.
    for (const auto& field : st->fields) field->offset = type->FindField(field->name)->offset;
}

void CommitStructs(Program& program) {
    TypeSystem& types = TypeSystem::Get();
    // The first pass gives each script struct an engine type, empty if new, before any is laid
    // out, so a field can name a struct listed later.
    for (const auto& st : program.structs) {
        if (st->origin == Origin::Engine) continue;
        auto* existing = dynamic_cast<Engine::StructType*>(types.GetType(Engine::CName(st->fullName)));
        if (!existing) {
            existing = new Engine::StructType(st->fullName, std::vector<std::pair<std::string, Engine::IType*>>{});
            types.RegisterType(existing, types.NextAsyncTypeId());
        }
        st->engine = existing;
    }
    std::set<StructInfo*> done;
    for (const auto& st : program.structs) LayOutStruct(st.get(), done);
}

// Needs parents first, so that a class's fields are set after its parent's, and needs the structs
// laid out, since a field may hold one by value.
void CommitFields(const std::vector<ClassInfo*>& order) {
    for (ClassInfo* cls : order) {
        if (cls->origin != Origin::Engine) {
            std::vector<std::pair<std::string, Engine::IType*>> fields;
            for (const auto& field : cls->fields) {
                if (field->place == FieldInfo::Place::Instance) fields.emplace_back(field->name, EngineTypeOf(field->type));
            }
            auto* defined = static_cast<Engine::ScriptClass*>(cls->engine);
            defined->SetFields(fields);
            for (const auto& field : cls->fields) {
                if (field->place == FieldInfo::Place::Instance) field->offset = defined->FindProperty(field->name)->offset;
            }
        }
        // Runs for engine classes too: their own layout is left alone above, but they can still
        // gain fields marked Added, one AddField call each.
        for (auto* list : {&cls->fields, &cls->addedFields}) {
            for (const auto& field : *list) {
                if (field->place == FieldInfo::Place::Added) field->added = cls->engine->AddField(field->name, EngineTypeOf(field->type));
            }
        }
    }
}

void LayOutFrames(Program& program) {
    for (const auto& function : program.functions) {
        if (!function->code) continue;
        // The result is dropped; the call makes sure the slot's type has its engine type before
        // LayOutFrame works out the frame.
        for (const Slot& slot : function->code->slots) EngineTypeOf(slot.type);
        LayOutFrame(*function->code);
    }
}

class FunctionInstaller {
public:
    FunctionInstaller(const CommitContext& context) : context_(context) {}

    // Builds the engine function and sets function.engine, but doesn't attach it to a class or to
    // the global table; Install and InstallGlobal do that.
    Engine::Function* Make(FunctionInfo& function, Engine::Class* owner, const std::string& name) {
        bool recording = function.body == BodyKind::Recording;
        auto kind = function.kind == FunctionKind::Member   ? Engine::FunctionKind::Member
                    : function.kind == FunctionKind::Static ? Engine::FunctionKind::Static
                                                            : Engine::FunctionKind::Global;
        // Anything but a member gets the static flag, globals included. A recording global
        // declared as a callback ends up with static, native and event together.
        uint32_t flags = (kind == Engine::FunctionKind::Member ? 0u : uint32_t{Engine::kFunctionStatic}) |
                         (recording ? uint32_t{Engine::kFunctionNative} : 0u) |
                         (function.decl && function.decl->isCallback ? uint32_t{Engine::kFunctionEvent} : 0u);
        Engine::Function* made = TypeSystem::Get().CreateFunction(kind, owner, name, name, recording ? &Recorder::Handler : nullptr, flags);
        for (const ParamInfo& param : function.params) made->AddParam(EngineTypeName(param.type), param.name, param.out);
        if (function.result->kind != TyKind::Void) made->SetReturnType(EngineTypeName(function.result));
        if (recording) {
            context_.recorder.Register(made, function.DisplayName(), function.file && function.file->declarations);
        } else {
            made->scriptBody = context_.makeBody(function);
            // Keeps the address of the FunctionInfo, not a copy, so the program must outlive the
            // engine function.
            made->machineCode = &function;
        }
        function.engine = made;
        return made;
    }

    // Puts the function on its class in place of one of its name; returns what it replaced.
    Engine::Function* Install(FunctionInfo& function, Engine::Class* owner) {
        bool isStatic = function.kind != FunctionKind::Member;
        Engine::CName name(function.name);
        // Looked up before the new function is added; afterwards the same name would find the new
        // one, and undo would have nothing to put back.
        Engine::Function* previous = isStatic ? owner->FindStaticFunction(name) : owner->FindFunction(name);
        Engine::Function* made = Make(function, owner, function.name);
        context_.changes.NoteMember(owner, isStatic, name, previous);
        if (isStatic) {
            owner->AddStaticFunction(made);
        } else {
            owner->AddFunction(made);
        }
        return previous;
    }

    void InstallGlobal(FunctionInfo& function) {
        // A script global goes by its full name; a recording one by its declared name.
        std::string name = function.body == BodyKind::Script ? function.fullName : function.name;
        Engine::Function* made = Make(function, nullptr, name);
        // The old function is read before RegisterFunction puts the new one under the same name.
        context_.changes.NoteGlobal(Engine::CName(name), TypeSystem::Get().GetFunction(Engine::CName(name)));
        TypeSystem::Get().RegisterFunction(made);
    }

private:
    const CommitContext& context_;
};

// What a hook takes the place of: its class's function of the name, else its nearest ancestor's.
Engine::Function* Inherited(const FunctionInfo& hook) {
    Engine::CName name(hook.name);
    for (Engine::Class* c = hook.cls->engine; c; c = c->parent) {
        Engine::Function* found = hook.kind == FunctionKind::Member ? c->FindFunction(name) : c->FindStaticFunction(name);
        if (found) return found;
    }
    return nullptr;
}

// A hook of a callback stays one, so that the engine's events still reach it.
void KeepCallback(const FunctionInfo& hook, const Engine::Function* inherited) {
    // Needs hook.engine, which Make sets, so it runs after Install. Only the event flag is carried
    // over.
    if (inherited) hook.engine->flags |= inherited->flags & Engine::kFunctionEvent;
}

// Other bodies get no engine function here; a call to an intrinsic, for one, compiles straight to
// a node.
bool Defined(const FunctionInfo& function) { return function.body == BodyKind::Script || function.body == BodyKind::Recording; }

// A struct whose engine type is really a class holds its statics itself; for any other,
// StructStatics gives the class that holds them under the struct's name.
Engine::Class* StaticsOwner(StructInfo& st) {
    if (st.engine->Kind() == Engine::TypeKind::Class) return static_cast<Engine::Class*>(st.engine);
    return Engine::StructStatics(Engine::CName(st.engine->Name()));
}

void CommitFunctions(Program& program, const CommitContext& context) {
    FunctionInstaller installer(context);
    for (const auto& cls : program.classes) {
        for (auto* list : {&cls->methods, &cls->statics}) {
            for (auto& [name, function] : *list) {
                if (Defined(*function)) installer.Install(*function, cls->engine);
            }
        }
    }
    for (const auto& st : program.structs) {
        for (auto& [name, function] : st->statics) {
            if (Defined(*function)) installer.Install(*function, StaticsOwner(*st));
        }
    }
    for (const auto& [name, function] : program.globalByName) {
        if (Defined(*function)) installer.InstallGlobal(*function);
    }
    // Replacements get a pass of their own: one installed after a wrapper would take the wrapper's
    // place on the class and cut it off.
    for (FunctionInfo* hook : program.hooks) {
        if (hook->annotation != Reds::AnnotationKind::ReplaceMethod) continue;
        // Asked before Install, or the search would find the hook itself.
        Engine::Function* inherited = Inherited(*hook);
        installer.Install(*hook, hook->cls->engine);
        KeepCallback(*hook, inherited);
    }
    // Each wrapper takes what the class has at that moment as its previous. With replacement R and
    // wrappers W1 and W2, W1 gets R, W2 gets W1, and W2 is left on the class.
    for (FunctionInfo* hook : program.hooks) {
        if (hook->annotation != Reds::AnnotationKind::WrapMethod) continue;
        Engine::Function* inherited = Inherited(*hook);
        installer.Install(*hook, hook->cls->engine);
        if (Engine::Function* wrapper = hook->cls->engine->FindFunction(Engine::CName(hook->name))) wrapper->flags |= Engine::kFunctionWrapper;
        hook->previous = inherited;
        KeepCallback(*hook, inherited);
    }
}

}  // namespace

// The closure copies its arguments, as it runs long after this call returns. A null previous means
// the name was free, so undo removes it.
void EngineChanges::NoteMember(Engine::Class* owner, bool isStatic, Engine::CName name, Engine::Function* previous) {
    undo_.push_back([=] {
        if (previous) {
            isStatic ? owner->AddStaticFunction(previous) : owner->AddFunction(previous);
            return;
        }
        isStatic ? owner->RemoveStaticFunction(name) : owner->RemoveFunction(name);
    });
}

void EngineChanges::NoteGlobal(Engine::CName name, Engine::Function* previous) {
    undo_.push_back([=] {
        if (previous) {
            TypeSystem::Get().RegisterFunction(previous);
            return;
        }
        TypeSystem::Get().UnregisterFunction(name);
    });
}

// Noted when the class is committed, before its members are, so in reverse order it runs after
// their undos and the class ends up empty.
void EngineChanges::NoteScriptClass(Engine::Class* cls) {
    undo_.push_back([cls] { ClearFunctions(cls); });
}

void EngineChanges::Revert() {
    // Last change first: if R replaced F and W then replaced R, undo puts back R and then F. Going
    // forward would leave R in place. Clearing the list makes a second Revert do nothing.
    for (auto undo = undo_.rbegin(); undo != undo_.rend(); ++undo) (*undo)();
    undo_.clear();
}

void CommitProgram(Program& program, const CommitContext& context) {
    CommitEnums(program);
    std::vector<ClassInfo*> order = ParentsFirst(program);
    CommitClasses(order, context.changes);
    // Structs follow classes, because a struct's field may refer to a class, and come before class
    // fields, because those may hold structs.
    CommitStructs(program);
    CommitFields(order);
    // Waits until the program's types are all registered, and comes before frames and signatures
    // ask for them.
    program.types.ResolveEngineTypes();
    LayOutFrames(program);
    CommitFunctions(program, context);
}

}  // namespace ScriptVM
