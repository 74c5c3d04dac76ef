/*
 * Fills the process-wide type system with the table's entries that the engine lacks, so the binder
 * can look them up by name. PrepareGameEngine starts the engine first, so its own types are found
 * and kept rather than made again. A Preparation then declares the classes before anything that
 * mentions them, because adding a parameter, result or property fails on an unknown type name.
 * Failures are collected as text and the work goes on with the next entry.
 */
#include "tools/reds/check/table_engine.h"

#include <set>

#include "platform/engine/class_type.h"
#include "platform/engine/game_instance.h"
#include "platform/engine/type_system.h"
#include "tools/gamehost/game_scripts.h"

namespace Reds {
namespace {

using Engine::TypeSystem;

void Unplayed(Engine::IScriptable*, Engine::StackFrame*, void*, Engine::IType*) {}

// A class of the plug-in: only its name, parent, flags and whether it makes instances matter
// to the binder, which never makes one.
class TableClass final : public Engine::Class {
public:
    TableClass(std::string name, bool instances) : Class(std::move(name), sizeof(Engine::IScriptable)), instances_(instances) {}

protected:
    bool HasInstances() const override { return instances_; }

private:
    bool instances_;
};

class Preparation {
public:
    explicit Preparation(const TypeTable& table) : table_(table), types_(TypeSystem::Get()) {}

    // Meant for one call per object, since it moves the collected problems out.
    std::vector<std::string> Run() {
        for (const auto& [name, type] : table_.classes) DeclareClass(name);
        for (const auto& [name, type] : table_.classes) {
            // The class may be one the engine already had, which then gains just the members it
            // lacks. The lookup gives null where DeclareClass could make no class, and those
            // members are skipped.
            if (Engine::Class* owner = types_.GetClass(Engine::CName(name))) AddMembers(*owner, name, type);
        }
        for (const auto& [name, function] : table_.globals) {
            if (function.script || types_.GetFunction(Engine::CName(name))) continue;
            Engine::Function* made = Make(Engine::FunctionKind::Global, nullptr, name, function);
            if (made) types_.RegisterFunction(made);
        }
        for (const auto& [script, native] : table_.scriptToNative) types_.SetScriptToNative(script, native);
        for (const auto& [native, script] : table_.nativeToScript) types_.SetNativeToScript(native, script);
        return std::move(problems_);
    }

private:
    // The class and its ancestors, parents first; an existing class stays as the engine has it.
    Engine::Class* DeclareClass(const std::string& name) {
        // Also ends the work for a class already made as another's parent: if A extends Z, the
        // loop reaches A first and declares Z on the way, and later finds Z here.
        if (Engine::Class* known = types_.GetClass(Engine::CName(name))) return known;
        if (types_.GetType(Engine::CName(name))) {
            problems_.push_back(name + ": a type of the engine that is no class");
            return nullptr;
        }
        auto found = table_.classes.find(name);
        // The insert fails when the name is already being declared further up the recursion, which
        // stops a parent cycle. With A extending B and B extending A, B is made without a parent
        // and reported, then A is made with B as its parent.
        if (found == table_.classes.end() || !declaring_.insert(name).second) return nullptr;
        const NativeClass& entry = found->second;
        Engine::Class* parent = entry.parent.empty() ? nullptr : DeclareClass(entry.parent);
        // The class is still made, as a root, so that types and members naming it resolve.
        if (!entry.parent.empty() && !parent) problems_.push_back(name + ": unknown parent " + entry.parent);
        auto* made = new TableClass(name, entry.instances);  // the type system keeps it for the process
        made->parent = parent;
        made->flags = entry.flags;
        types_.RegisterType(made, types_.NextAsyncTypeId());
        return made;
    }

    void AddMembers(Engine::Class& owner, const std::string& name, const NativeClass& type) {
        for (const auto& [fullName, function] : type.methods) {
            if (function.script || owner.FindFunction(Engine::CName(fullName))) continue;
            if (Engine::Function* made = Make(Engine::FunctionKind::Member, &owner, fullName, function)) owner.AddFunction(made);
        }
        for (const auto& [fullName, function] : type.statics) {
            if (function.script || owner.FindStaticFunction(Engine::CName(fullName))) continue;
            if (Engine::Function* made = Make(Engine::FunctionKind::Static, &owner, fullName, function)) owner.AddStaticFunction(made);
        }
        for (const auto& [property, propertyType] : type.properties) {
            bool own = false;
            // Compares names alone, so an existing property keeps its type even if the table gives
            // another.
            for (const Engine::Property& existing : owner.Properties()) own |= existing.name == property;
            if (own) continue;
            if (!owner.AddProperty(propertyType, property, 0)) problems_.push_back(name + "." + property + ": unknown type " + propertyType);
        }
    }

    // Gives null after the first type that is unknown, with the problem recorded; callers then
    // register nothing. The table keeps no parameter names, so each parameter is called "arg".
    Engine::Function* Make(Engine::FunctionKind kind, Engine::Class* owner, const std::string& fullName, const NativeFunction& function) {
        std::string where = (owner ? owner->Name() + "." : "") + fullName;
        Engine::Function* made = types_.CreateFunction(kind, owner, fullName, function.shortName, &Unplayed, function.flags);
        for (const std::string& parameter : function.parameters) {
            if (made->AddParam(parameter, "arg")) continue;
            problems_.push_back(where + ": unknown type " + parameter);
            return nullptr;
        }
        if (!function.result.empty() && !made->SetReturnType(function.result)) {
            problems_.push_back(where + ": unknown type " + function.result);
            return nullptr;
        }
        return made;
    }

    // Held by reference, so the table must outlive this object.
    const TypeTable& table_;
    TypeSystem& types_;
    // Names whose declaration has begun; they are not removed afterwards.
    std::set<std::string> declaring_;
    std::vector<std::string> problems_;
};

}  // namespace

std::vector<std::string> PrepareGameEngine(const TypeTable& table) {
    Engine::StartEngine();
    std::vector<std::string> problems = Preparation(table).Run();
    // The stand-in game installs its C++ stand-ins of script methods before it loads the
    // scripts; they are part of the engine the scripts load into. They stay for the process.
    static GameHost::GameScripts* standIns = new GameHost::GameScripts();
    // Runs on every call, although the object is created only on the first.
    standIns->Install();
    return problems;
}

}  // namespace Reds
