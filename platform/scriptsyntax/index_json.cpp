// The index as JSON, for `reds-check --index` and for reading it by eye.
#include <cstdio>
#include <nlohmann/json.hpp>

#include "platform/engine/cname.h"
#include "platform/scriptsyntax/index.h"

namespace Reds {
namespace {

using nlohmann::ordered_json;

// The type with every name it resolved to: "ref<Vantorel.Network.Managers.NetworkGameSystem>".
std::string SpellResolved(const TypeRef& type) {
    // A name that did not resolve prints as it was written, so the type still shows in the output.
    std::string text = type.resolved.empty() ? type.name : type.resolved;
    if (type.arguments.empty()) return text;
    text += "<";
    // Each argument is spelled by the same function, so nesting keeps its shape: an array of ref
    // of Base from module M prints as "array<ref<M.Base>>".
    for (size_t i = 0; i < type.arguments.size(); ++i) text += (i ? ", " : "") + SpellResolved(type.arguments[i]);
    return text + ">";
}

// The hash goes out as text because many JSON readers hold numbers as doubles and would round a
// 64-bit value. Padding to 16 digits gives a fixed width of 18 characters, which fits the buffer
// with its terminator.
std::string NameHash(std::string_view name) {
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "0x%016llx", static_cast<unsigned long long>(Engine::CName(name).hash));
    return buffer;
}

ordered_json Where(const SourceModule& file, Position position) {
    return {{"file", file.path}, {"line", position.line}, {"column", position.column}};
}

// Serves class methods, global functions and annotated functions alike. The name and the hash both
// come from the short declared name; ToJson puts the full name over "name" for global functions
// and leaves the hash as it is.
ordered_json FunctionJson(const Function& function, const SourceModule& file) {
    ordered_json parameters = ordered_json::array();
    for (const Parameter& parameter : function.parameters) {
        parameters.push_back({{"name", parameter.name},
                              {"type", SpellResolved(parameter.type)},
                              {"optional", parameter.optional},
                              {"out", parameter.out}});
    }
    ordered_json json = {{"name", function.name}, {"hash", NameHash(function.name)}};
    // This key and "typeParameters" are left out when there is nothing to show, so a reader must
    // not expect them on each function.
    if (function.annotation.kind != AnnotationKind::None) json["annotation"] = AnnotationName(function.annotation.kind);
    json["static"] = function.isStatic;
    json["native"] = function.isNative;
    json["final"] = function.isFinal;
    json["cb"] = function.isCallback;
    if (!function.typeParameters.empty()) json["typeParameters"] = function.typeParameters;
    json["parameters"] = parameters;
    // A function declared without a result type is written as returning "Void".
    json["result"] = function.result ? SpellResolved(*function.result) : "Void";
    json["at"] = Where(file, function.position);
    return json;
}

ordered_json FieldJson(const Field& field, const SourceModule& file) {
    return {{"name", field.name},   {"type", SpellResolved(field.type)}, {"native", field.isNative},
            {"persistent", field.isPersistent}, {"at", Where(file, field.position)}};
}

// Lists just the members in the class's own declaration. What annotations bind to the class
// appears in the "annotations" array of ToJson instead. The entry's decl and file must both be
// set.
ordered_json ClassJson(const ClassEntry& entry) {
    const ClassDecl& decl = *entry.decl;
    ordered_json fields = ordered_json::array();
    for (const Field& field : decl.fields) fields.push_back(FieldJson(field, *entry.file));
    ordered_json methods = ordered_json::array();
    for (const Function& method : decl.methods) methods.push_back(FunctionJson(method, *entry.file));
    // Here the hash is taken over the full name, module included, unlike a function's. The parent
    // comes from the declaration rather than from entry.parent, so an unresolved parent still
    // prints by its written name and null means that no parent was declared.
    ordered_json json = {{"name", entry.fullName},
                         {"hash", NameHash(entry.fullName)},
                         {"module", entry.moduleName},
                         {"kind", decl.isStruct ? "struct" : "class"},
                         {"native", decl.isNative},
                         {"abstract", decl.isAbstract},
                         {"final", decl.isFinal},
                         {"importOnly", decl.isImportOnly},
                         {"parent", decl.parent ? ordered_json(SpellResolved(*decl.parent)) : ordered_json(nullptr)},
                         {"fields", fields},
                         {"methods", methods},
                         {"at", Where(*entry.file, decl.position)}};
    return json;
}

}  // namespace

std::string DeclarationIndex::ToJson() const {
    ordered_json modules = ordered_json::object();
    // The maps iterate in key order, so the same declarations give the same order of output on
    // each run.
    for (const auto& [name, items] : modules_) modules[name.empty() ? "" : name] = items;
    ordered_json classes = ordered_json::array();
    for (const auto& [name, entry] : classes_) classes.push_back(ClassJson(entry));
    ordered_json enums = ordered_json::array();
    for (const auto& [name, entry] : enums_) {
        ordered_json members = ordered_json::array();
        for (const EnumMember& member : entry.decl->members) members.push_back({{"name", member.name}, {"value", member.value}});
        enums.push_back({{"name", name}, {"members", members}, {"at", Where(*entry.file, entry.decl->position)}});
    }
    ordered_json functions = ordered_json::array();
    for (const auto& [name, entry] : functions_) {
        ordered_json json = FunctionJson(*entry.decl, *entry.file);
        // Assigning to an existing key of an ordered_json keeps its place, so "name" stays first.
        json["name"] = name;
        functions.push_back(json);
    }
    ordered_json annotations = ordered_json::array();
    for (const AnnotatedEntry& entry : annotated_) {
        // Exactly one of function and field is expected to be set; without a function, the field
        // is dereferenced unchecked.
        const Annotation& annotation = entry.function ? entry.function->annotation : entry.field->annotation;
        ordered_json json = entry.function ? FunctionJson(*entry.function, *entry.file) : FieldJson(*entry.field, *entry.file);
        // For a function this writes the same value again; for a field it adds the key, which
        // FieldJson does not write.
        json["annotation"] = AnnotationName(annotation.kind);
        json["target"] = entry.target ? ordered_json(entry.target->fullName) : ordered_json(nullptr);
        annotations.push_back(json);
    }
    ordered_json index = {{"modules", modules}, {"classes", classes}, {"enums", enums}, {"functions", functions},
                          {"annotations", annotations}};
    return index.dump(2) + "\n";
}

}  // namespace Reds
