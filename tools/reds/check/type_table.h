#pragma once
// The game's type table after the plug-in registered itself, as the stand-in game writes it
// (gamehost --dump-types): classes with their parents, member and static functions and
// properties, the global functions and the two name maps. Types are engine type names:
// "Int32", "entEntityID", "handle:NetworkGameSystem", "whandle:X", "array:X".
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Reds {

struct NativeFunction {
    std::vector<std::string> parameters;
    std::string result;  // empty for none
    std::string shortName;  // the name scripts call it by (the map's key is the full name)
    uint32_t flags = 0;
    bool script = false;  // a body of the scripts, not of the plug-in
};

struct NativeClass {
    std::string parent;  // empty at the root
    uint32_t flags = 0;
    bool instances = true;  // whether the class makes instances of its own
    std::map<std::string, NativeFunction, std::less<>> methods;
    std::map<std::string, NativeFunction, std::less<>> statics;
    std::map<std::string, std::string, std::less<>> properties;  // name -> type
};

struct TypeTable {
    std::map<std::string, NativeClass, std::less<>> classes;
    std::map<std::string, NativeFunction, std::less<>> globals;
    std::map<std::string, std::string, std::less<>> scriptToNative;
    std::map<std::string, std::string, std::less<>> nativeToScript;

    // The engine name of a script type name: through the script-to-native map, else itself.
    std::string NativeName(std::string_view scriptName) const;
    // The script names the plug-in registered its classes under ("Vantorel." ...), with the
    // native name of each.
    std::vector<std::pair<std::string, std::string>> PluginClasses() const;
};

// Reads the dump; nothing, with `error` set, when it is not one.
std::optional<TypeTable> ReadTypeTable(std::string_view json, std::string& error);

}  // namespace Reds
