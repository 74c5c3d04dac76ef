/*
 * Turns the JSON text of a type dump into a TypeTable and answers name questions on the result.
 * ReadTypeTable walks the document and hands each function list, whether methods, statics or
 * globals, to the same helpers. These let JSON exceptions pass up to its single catch, so one
 * missing required key rejects the whole dump.
 */
#include "tools/reds/check/type_table.h"

#include <nlohmann/json.hpp>

namespace Reds {
namespace {

using nlohmann::json;

// "name", "params" and "return" must be present, though "return" may be null, which leaves the
// result empty. "name" is read even when "shortName" is given, because the fallback is evaluated
// first.
NativeFunction ReadFunction(const json& function) {
    NativeFunction result;
    for (const json& parameter : function.at("params")) result.parameters.push_back(parameter.at("type").get<std::string>());
    if (!function.at("return").is_null()) result.result = function.at("return").get<std::string>();
    result.shortName = function.value("shortName", function.at("name").get<std::string>());
    result.flags = function.value("flags", 0u);
    result.script = function.value("script", false);
    return result;
}

// A later function with the same full name replaces the earlier one.
void ReadFunctions(const json& list, std::map<std::string, NativeFunction, std::less<>>& into) {
    for (const json& function : list) into[function.at("name").get<std::string>()] = ReadFunction(function);
}

}  // namespace

std::string TypeTable::NativeName(std::string_view scriptName) const {
    auto found = scriptToNative.find(scriptName);
    return found == scriptToNative.end() ? std::string(scriptName) : found->second;
}

std::vector<std::pair<std::string, std::string>> TypeTable::PluginClasses() const {
    std::vector<std::pair<std::string, std::string>> found;
    for (const auto& [script, native] : scriptToNative) {
        // The dot belongs to the prefix, so a name that merely starts with the same letters is
        // left out.
        if (script.starts_with("Vantorel.")) found.emplace_back(script, native);
    }
    return found;
}

std::optional<TypeTable> ReadTypeTable(std::string_view text, std::string& error) {
    try {
        json dump = json::parse(text);
        TypeTable table;
        for (const json& type : dump.at("classes")) {
            // A class listed twice continues the same entry: members add up, while flags and
            // instances take the later values.
            NativeClass& entry = table.classes[type.at("name").get<std::string>()];
            if (!type.at("parent").is_null()) entry.parent = type.at("parent").get<std::string>();
            entry.flags = type.value("flags", 0u);
            entry.instances = type.value("instances", true);
            ReadFunctions(type.at("methods"), entry.methods);
            ReadFunctions(type.at("staticMethods"), entry.statics);
            for (const json& property : type.at("properties")) {
                entry.properties[property.at("name").get<std::string>()] = property.at("type").get<std::string>();
            }
        }
        ReadFunctions(dump.at("globals"), table.globals);
        for (const auto& [script, native] : dump.at("scriptToNative").items()) table.scriptToNative[script] = native.get<std::string>();
        // Unlike the other map, this one may be absent and then stays empty.
        if (dump.contains("nativeToScript")) {
            for (const auto& [native, script] : dump.at("nativeToScript").items()) table.nativeToScript[native] = script.get<std::string>();
        }
        return table;
    } catch (const json::exception& e) {
        error = std::string("not a type table: ") + e.what();
        return std::nullopt;
    }
}

}  // namespace Reds
