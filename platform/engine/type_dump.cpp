/*
 * Turns the type system's tables into indented JSON text and can write that text to a file. Small
 * helpers each build one part, from parameter to function to class, and the table function joins
 * them with the globals and the two name maps. Lists come from the type system already sorted by
 * name, so dumps of equal tables can be compared as text.
 */
#include "platform/engine/type_dump.h"

#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/engine/type_system.h"

namespace Engine {
namespace {

using nlohmann::json;

json DumpFunction(const Function* function) {
    json params = json::array();
    for (const Parameter& param : function->Params()) {
        // A braced list of pairs that each start with a string becomes a JSON object, not an
        // array.
        json entry = {{"name", param.name}, {"type", param.type->Name()}};
        // The key is present only for out parameters; a reader takes its absence as false.
        if (param.out) entry["out"] = true;
        params.push_back(std::move(entry));
    }
    return {
        {"name", function->FullName()},
        {"shortName", function->ShortName()},
        {"flags", function->flags},
        {"params", params},
        {"return", function->ReturnType() ? json(function->ReturnType()->Name()) : json(nullptr)},
        {"script", static_cast<bool>(function->scriptBody)},
    };
}

json DumpFunctions(const std::vector<Function*>& functions) {
    json list = json::array();
    for (const Function* function : functions) list.push_back(DumpFunction(function));
    return list;
}

// Properties keep the order in which the class lists them, and a class without a parent gets null.
json DumpClass(const Class* type) {
    json properties = json::array();
    for (const Property& property : type->Properties()) {
        properties.push_back({{"name", property.name}, {"type", property.type->Name()}});
    }
    return {
        {"name", type->Name()},
        {"parent", type->parent ? json(type->parent->Name()) : json(nullptr)},
        {"flags", type->flags},
        {"instances", type->CanCreateInstances()},
        {"methods", DumpFunctions(type->Functions())},
        {"staticMethods", DumpFunctions(type->StaticFunctions())},
        {"properties", properties},
    };
}

json DumpNameMap(const std::vector<std::pair<std::string, std::string>>& pairs) {
    // Starting from an explicit object makes an empty map come out as {} and not as null.
    json map = json::object();
    for (const auto& [from, to] : pairs) map[from] = to;
    return map;
}

}  // namespace

std::string DumpTypeTable() {
    const TypeSystem& types = TypeSystem::Get();
    json classes = json::array();
    // Each list is a snapshot taken under its own lock, so the dump is consistent only if no
    // registration runs meanwhile.
    for (const Class* type : types.Classes()) classes.push_back(DumpClass(type));
    json table = {
        {"classes", classes},
        {"globals", DumpFunctions(types.GlobalFunctions())},
        {"scriptToNative", DumpNameMap(types.ScriptToNative())},
        {"nativeToScript", DumpNameMap(types.NativeToScript())},
    };
    return table.dump(2) + "\n";
}

bool WriteTypeTable(const std::filesystem::path& file) {
    // Binary mode keeps the line ends as they are on every platform, and truncation drops an
    // earlier, longer dump.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << DumpTypeTable();
    // Flushing first brings out errors that buffering would hide, such as a full disk. A file that
    // failed to open also ends here as false.
    return static_cast<bool>(out.flush());
}

}  // namespace Engine
