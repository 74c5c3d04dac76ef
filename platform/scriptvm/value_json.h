#pragma once
// Engine values as JSON and back, by their type: numbers as numbers, Bool as true or false,
// strings as text, names and enumeration values as their text, structs as objects of their
// fields, arrays as arrays, objects as their class and entity id (null for none).
#include <nlohmann/json.hpp>

#include "platform/engine/type.h"

namespace ScriptVM {

nlohmann::json ValueToJson(const Engine::IType* type, const void* value);
// The same with the fields of the objects it holds (entities excepted), two levels deep.
nlohmann::json ValueToJsonWithFields(const Engine::IType* type, const void* value);

// Writes the JSON value into `value` (made memory of the type); false, with the value as it
// was, when the JSON does not fit the type. Objects cannot be written.
bool JsonToValue(const Engine::IType* type, const nlohmann::json& json, void* value);

}  // namespace ScriptVM
