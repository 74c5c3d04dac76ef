// [callback]: the script methods the plug-in calls by name take the parameters and give the
// result it calls them with (any other signature makes its call fail without a word); with
// --complete each is defined. Every timer class defines Call() without parameters.
#include "tools/reds/check/checks.h"
#include "tools/reds/check/script_scan.h"

namespace Reds {
namespace {

constexpr const char* kTag = "callback";

// Puts the declared parameter types, in order, through EngineTypeName, so that
// CheckSystemCallbacks compares engine names on both sides instead of two script spellings.
std::vector<std::string> EngineParameters(const Function& function, const TypeTable& table) {
    std::vector<std::string> types;
    for (const Parameter& parameter : function.parameters) types.push_back(EngineTypeName(parameter.type, table));
    return types;
}

// The script methods of the class: its own with bodies and the ones added with @addMethod.
const Function* ScriptMethod(const ClassEntry& type, std::string_view name) {
    // The class's own methods are searched before the added ones and the first match by name is
    // returned. Native declarations are passed over, so one of the same name does not count as a
    // definition.
    for (const Function& method : type.decl->methods) {
        if (!method.isNative && method.name == name) return &method;
    }
    for (const Function* method : type.addedMethods) {
        if (!method->isNative && method->name == name) return method;
    }
    return nullptr;
}

void CheckSystemCallbacks(const CheckContext& c) {
    const ClassEntry* system = c.scripts.index.FindClass(c.contract.callbackClass);
    // A callback class that is not indexed, or that comes from the declaration files, ends this
    // check without a finding, even with --complete.
    if (!system || c.scripts.IsApi(system->file)) return;
    for (const CallbackContract& callback : c.contract.callbacks) {
        std::vector<std::string> expected;
        // The contract holds script type text such as "ref<Entity>". It is parsed and named by the
        // same function as the declared types, or equal types could compare as different.
        for (const std::string& type : callback.parameters) expected.push_back(EngineTypeName(ParseTypeText(type), c.table));
        // No result becomes an empty string here and for the declared method below, so two absent
        // results compare equal.
        std::string expectedResult = callback.result ? EngineTypeName(ParseTypeText(*callback.result), c.table) : "";
        const Function* method = ScriptMethod(*system, callback.name);
        if (!method) {
            if (c.complete) {
                c.findings.Error(*system->file, system->decl->position, kTag,
                                 "callback " + callback.name + " is not defined: the plug-in's call of it does nothing");
            }
            continue;
        }
        std::vector<std::string> declared = EngineParameters(*method, c.table);
        std::string declaredResult = method->result ? EngineTypeName(*method->result, c.table) : "";
        // The vector comparison covers the number of parameters, their order and each name.
        if (declared == expected && declaredResult == expectedResult) continue;
        c.findings.Error(*system->file, method->position, kTag,
                         "callback " + callback.name + " " + Signature(declared, declaredResult) + " differs from the plug-in's call " +
                             Signature(expected, expectedResult) + ": the call would fail silently");
    }
}

void CheckTimers(const CheckContext& c) {
    for (const auto& [name, type] : c.scripts.index.Classes()) {
        if (c.scripts.IsApi(type.file) || name == c.contract.timerBase || !c.scripts.index.Extends(type, c.contract.timerBase)) continue;
        // ScriptMethod looks at this class alone, not at its parents: if B extends A and A extends
        // the timer base, B needs its own method even when A has one.
        const Function* call = ScriptMethod(type, c.contract.timerMethod);
        if (!call) {
            c.findings.Error(*type.file, type.decl->position, kTag,
                             name + " extends " + c.contract.timerBase + " but defines no " + c.contract.timerMethod + "()");
        } else if (!call->parameters.empty()) {
            c.findings.Error(*type.file, call->position, kTag,
                             name + "." + c.contract.timerMethod + " takes parameters; the delay system calls it without any");
        }
    }
}

}  // namespace

void CheckCallbacks(const CheckContext& context) {
    CheckSystemCallbacks(context);
    CheckTimers(context);
}

}  // namespace Reds
