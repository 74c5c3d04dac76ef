// [native]: every native the scripts declare is registered by the plug-in under that name,
// with the same parent, parameter types in order, result and kind; with --complete, every
// native the plug-in registers is declared. With --record-missing-natives a native that the
// plug-in lacks is allowed (it records, as in the in-process script tests); one that it
// registers must still agree.
#include <array>

#include "tools/reds/check/checks.h"
#include "tools/reds/check/script_scan.h"

namespace Reds {
namespace {

// Compares the native declarations of the scripts with the plug-in's type table, in two
// directions. Run first goes from the scripts to the table: classes with their methods and
// properties, then top-level functions, which are globals or methods added to a class. With
// --complete it then goes from the table back to the scripts. Script types are translated into
// engine type names before a comparison, so both sides are plain strings. The class keeps
// references to the context and its table, and its output is the findings.
constexpr const char* kTag = "native";
// The plug-in's global functions begin with these; it registers them in no module.
constexpr std::array<std::string_view, 5> kGlobalPrefixes = {"VantorelMP_", "VantorelLua_", "VantorelUI_", "VantorelShot_",
                                                             "VantorelVoice_"};
// Found by reflection at run time, so the scripts do not declare it.
constexpr std::string_view kReflectedGlobal = "VantorelMP_GetMoscowDaySeconds";
constexpr std::string_view kAddedStaticClass = "GameInstance";
constexpr std::string_view kAddedStatic = "GetNetworkGameSystem";

// Puts a declaration into the form the table uses, so that Same can compare the two. Parameter
// names are dropped, and a function without a result leaves `result` at its default.
NativeFunction EngineSignature(const Function& function, const TypeTable& table) {
    NativeFunction signature;
    for (const Parameter& parameter : function.parameters) signature.parameters.push_back(EngineTypeName(parameter.type, table));
    if (function.result) signature.result = EngineTypeName(*function.result, table);
    return signature;
}

// The parameter lists are compared in order, so (Int32, Float) and (Float, Int32) differ.
bool Same(const NativeFunction& a, const NativeFunction& b) { return a.parameters == b.parameters && a.result == b.result; }

class NativeCheck {
public:
    explicit NativeCheck(const CheckContext& context) : c_(context), table_(context.table) {}

    void Run() {
        for (const SourceModule& file : c_.scripts.Scripts()) {
            for (const ClassDecl& decl : file.classes) {
                // A class that is not native has no counterpart to look for in the table.
                if (decl.isNative) CheckClass(file, decl);
            }
            for (const Function& function : file.functions) CheckTopLevel(file, function);
        }
        if (c_.complete) CheckComplete();
    }

private:
    void CheckClass(const SourceModule& file, const ClassDecl& decl) {
        std::string fullName = FullName(file.moduleName, decl.name);
        // The table is keyed by native names, so the script's full name has to be translated
        // before the lookup.
        std::string native = table_.NativeName(fullName);
        auto registered = table_.classes.find(native);
        if (registered == table_.classes.end()) {
            if (!c_.recordMissingNatives) c_.findings.Error(file, decl.position, kTag, "native class " + fullName + " is not registered by the plug-in");
            // One finding stands for the whole class; its members are not reported one by one.
            return;
        }
        // An empty string means no parent on both sides, so a class without a parent agrees with a
        // registration without one.
        std::string parent = decl.parent ? EngineTypeName(*decl.parent, table_) : "";
        if (parent != registered->second.parent) {
            c_.findings.Error(file, decl.position, kTag,
                              "native class " + fullName + " extends " + (parent.empty() ? "nothing" : parent) +
                                  ", but the plug-in registers it with the parent " +
                                  (registered->second.parent.empty() ? "none" : registered->second.parent));
        }
        for (const Function& method : decl.methods) {
            if (method.isNative) CheckMethod(file, method, decl.name, registered->second);
        }
        for (const Field& field : decl.fields) {
            if (field.isNative) CheckProperty(file, field, decl.name, registered->second);
        }
    }

    // Serves members of native classes and methods added with @addMethod. The static flag chooses
    // the map to search; the other map serves to tell a wrong kind from a missing registration. A
    // method declared static but found among type.methods is reported as registered as a "member"
    // function.
    void CheckMethod(const SourceModule& file, const Function& method, const std::string& owner, const NativeClass& type) {
        const auto& own = method.isStatic ? type.statics : type.methods;
        const auto& other = method.isStatic ? type.methods : type.statics;
        std::string name = owner + "." + method.name;
        auto found = own.find(method.name);
        if (found == own.end()) {
            // The leniency covers a name that is in neither map. One registered as the other kind
            // is still an error.
            if (c_.recordMissingNatives && !other.contains(method.name)) return;
            std::string text = other.contains(method.name)
                                   ? "native " + name + " is registered as a " + (method.isStatic ? "member" : "static") + " function"
                                   : "native " + name + " is not registered by the plug-in";
            c_.findings.Error(file, method.position, kTag, text);
            return;
        }
        CompareSignature(file, method, "native " + name, found->second);
    }

    void CompareSignature(const SourceModule& file, const Function& function, const std::string& what, const NativeFunction& registered) {
        NativeFunction declared = EngineSignature(function, table_);
        if (Same(declared, registered)) return;
        c_.findings.Error(file, function.position, kTag,
                          what + " " + Signature(declared.parameters, declared.result) + " differs from the registered " +
                              Signature(registered.parameters, registered.result));
    }

    // The type must match as an exact engine type name. A missing property is excused by
    // recordMissingNatives, a differing type is not.
    void CheckProperty(const SourceModule& file, const Field& field, const std::string& owner, const NativeClass& type) {
        auto found = type.properties.find(field.name);
        std::string name = owner + "." + field.name;
        if (found == type.properties.end()) {
            if (c_.recordMissingNatives) return;
            c_.findings.Error(file, field.position, kTag, "native property " + name + " is not registered by the plug-in");
            return;
        }
        std::string declared = EngineTypeName(field.type, table_);
        if (declared != found->second) {
            c_.findings.Error(file, field.position, kTag,
                              "native property " + name + " is " + declared + ", but the plug-in registers " + found->second);
        }
    }

    void CheckTopLevel(const SourceModule& file, const Function& function) {
        if (!function.isNative) return;
        // An added method belongs to its target class, so it is looked up there and not among the
        // globals.
        if (function.annotation.kind == AnnotationKind::AddMethod) return CheckAddedMethod(file, function);
        if (function.annotation.kind != AnnotationKind::None) return;
        auto found = table_.globals.find(function.name);
        if (found == table_.globals.end()) {
            if (c_.recordMissingNatives) return;
            c_.findings.Error(file, function.position, kTag, "global native " + function.name + " is not registered by the plug-in");
            return;
        }
        CompareSignature(file, function, "global native " + function.name, found->second);
    }

    // A native added to a game class (GetNetworkGameSystem on GameInstance).
    void CheckAddedMethod(const SourceModule& file, const Function& function) {
        const std::string& target = function.annotation.target.resolved;
        // An unresolved target gives no class name to look up, so the function is left without a
        // finding here.
        if (target.empty()) return;
        auto type = table_.classes.find(table_.NativeName(target));
        std::string name = target + "." + function.name;
        if (type == table_.classes.end()) {
            c_.findings.Error(file, function.position, kTag, "native " + name + ": the game has no class " + target);
            return;
        }
        CheckMethod(file, function, target, type->second);
    }

    // Where a missing declaration is reported: at its class when the scripts have one.
    std::pair<const SourceModule*, Position> Anchor(std::string_view fullName) const {
        // A class from the declaration files does not serve as an anchor, since the finding should
        // point into the scripts. The fallback is the start of the first script, which requires
        // that there is one.
        if (const ClassEntry* entry = c_.scripts.index.FindClass(fullName); entry && !c_.scripts.IsApi(entry->file)) {
            return {entry->file, entry->decl->position};
        }
        return {&c_.scripts.Scripts().front(), Position{}};
    }

    // The test for an empty script list must come before Anchor, whose fallback calls front(). An
    // empty class name goes to Anchor for findings that belong to no class.
    void Missing(std::string_view anchorClass, const std::string& text) {
        if (c_.scripts.Scripts().empty()) return;
        auto [file, at] = Anchor(anchorClass);
        c_.findings.Error(*file, at, kTag, text);
    }

    void CheckComplete() {
        for (const auto& [script, native] : table_.PluginClasses()) {
            const ClassEntry* entry = c_.scripts.index.FindClass(script);
            // A class found in the declaration files, or declared without `native`, counts as
            // undeclared. The `continue` then skips its members, so one finding covers the class,
            // and `entry` is known to be set below.
            if (!entry || c_.scripts.IsApi(entry->file) || !entry->decl->isNative) {
                Missing(script, "the plug-in registers the class " + script + ", which the scripts do not declare as native");
                continue;
            }
            // at() throws for an unknown key, so the native names from PluginClasses() must be
            // keys of `classes`.
            const NativeClass& type = table_.classes.at(native);
            // The kind must match as well: a static native of the same name does not satisfy a
            // registered member function. Signatures are not compared here, because CheckClass has
            // already done that for the declared natives.
            auto declared = [&](std::string_view name, bool isStatic) {
                for (const Function& method : entry->decl->methods) {
                    if (method.isNative && method.name == name && method.isStatic == isStatic) return true;
                }
                return false;
            };
            for (const auto& [name, signature] : type.methods) {
                if (!declared(name, false)) Missing(script, "the plug-in registers " + script + "." + name + ", which the scripts do not declare");
            }
            for (const auto& [name, signature] : type.statics) {
                if (!declared(name, true)) Missing(script, "the plug-in registers the static " + script + "." + name + ", which the scripts do not declare");
            }
            for (const auto& [name, propertyType] : type.properties) {
                bool found = false;
                for (const Field& field : entry->decl->fields) found |= field.isNative && field.name == name;
                if (!found) Missing(script, "the plug-in registers the property " + script + "." + name + ", which the scripts do not declare");
            }
        }
        CheckCompleteGlobals();
        CheckCompleteAddedMethods();
    }

    // The table's globals are filtered by prefix, and a name with none of the prefixes is not
    // demanded of the scripts.
    void CheckCompleteGlobals() {
        for (const auto& [name, signature] : table_.globals) {
            bool ours = false;
            for (std::string_view prefix : kGlobalPrefixes) ours |= name.starts_with(prefix);
            if (!ours || name == kReflectedGlobal || DeclaresGlobal(name)) continue;
            Missing("", "the plug-in registers the global " + name + ", which the scripts do not declare");
        }
    }

    // An annotated function is a method of some class, so it does not count as declaring a global
    // of that name.
    bool DeclaresGlobal(std::string_view name) const {
        for (const SourceModule& file : c_.scripts.Scripts()) {
            for (const Function& function : file.functions) {
                if (function.isNative && function.annotation.kind == AnnotationKind::None && function.name == name) return true;
            }
        }
        return false;
    }

    // The one static the plug-in adds to an engine class; the scripts declare it with @addMethod.
    void CheckCompleteAddedMethods() {
        const ClassEntry* game = c_.scripts.index.FindClass(kAddedStaticClass);
        // Either a missing class or a missing method leads to the finding below; `game` is tested
        // first because it is dereferenced for the method lookup.
        if (game && c_.scripts.index.FindMethod(*game, kAddedStatic, false)) return;
        Missing("", "the plug-in adds the static " + std::string(kAddedStaticClass) + "." + std::string(kAddedStatic) +
                        ", which the scripts do not declare with @addMethod");
    }

    const CheckContext& c_;
    const TypeTable& table_;
};

}  // namespace

// The temporary checker lives until Run returns, and the context it refers to outlives it.
void CheckNatives(const CheckContext& context) { NativeCheck(context).Run(); }

}  // namespace Reds
