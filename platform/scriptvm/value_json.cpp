/*
 * Converts engine memory to JSON and JSON back into engine memory by walking the type description
 * in step with the bytes. ValueToJson and JsonToValue switch on the type's kind and call
 * themselves for struct fields and array elements, until a fundamental type or an enumeration ends
 * the descent. Handles can be written out, through ObjectToJson, but not read back. How much of an
 * object is shown depends on a per-thread depth counter, which ValueToJsonWithFields sets and
 * restores around one conversion.
 */
#include "platform/scriptvm/value_json.h"

#include <cstring>
#include <string_view>

#include "platform/engine/added_fields.h"
#include "platform/engine/array_type.h"
#include "platform/engine/class_type.h"
#include "platform/engine/entity.h"
#include "platform/engine/enum_type.h"
#include "platform/engine/handle_type.h"
#include "platform/engine/struct_type.h"
#include "platform/engine/value_types.h"
#include "platform/scriptvm/names.h"

namespace ScriptVM {
namespace {

using nlohmann::json;

// Copies the bytes out instead of dereferencing a cast pointer, so the address need not be aligned
// for T.
template <class T>
json Number(const void* value) {
    T number;
    std::memcpy(&number, value, sizeof(T));
    return number;
}

template <class T>
bool WriteNumber(const json& from, void* value) {
    // Text, null, arrays and objects are refused here, before get, which would throw on them.
    if (!from.is_number() && !from.is_boolean()) return false;
    T number = from.get<T>();
    std::memcpy(value, &number, sizeof(T));
    return true;
}

// The type's name alone decides how many bytes are read and how, so it must belong to the memory
// behind `value`.
json FundamentalToJson(std::string_view name, const void* value) {
    if (name == "Bool") return *static_cast<const bool*>(value);
    if (name == "Int8") return Number<int8_t>(value);
    if (name == "Int16") return Number<int16_t>(value);
    if (name == "Int32") return Number<int32_t>(value);
    if (name == "Int64") return Number<int64_t>(value);
    if (name == "Uint8") return Number<uint8_t>(value);
    if (name == "Uint16") return Number<uint16_t>(value);
    if (name == "Uint32") return Number<uint32_t>(value);
    if (name == "Uint64" || name == "TweakDBID") return Number<uint64_t>(value);
    // The float widens to the double in which JSON numbers are held: 0.1 comes out as
    // 0.10000000149011612.
    if (name == "Float") return Number<float>(value);
    if (name == "Double") return Number<double>(value);
    if (name == "String") return *static_cast<const Engine::String*>(value);
    if (name == "CName") return Names::Text(*static_cast<const Engine::CName*>(value));
    // A fundamental type not named above becomes null; JsonToFundamental refuses the same type.
    return nullptr;
}

bool JsonToFundamental(std::string_view name, const json& from, void* value) {
    if (name == "Bool") {
        // Stricter than the numbers below: 0 and 1 are not taken for a Bool.
        if (!from.is_boolean()) return false;
        *static_cast<bool*>(value) = from.get<bool>();
        return true;
    }
    if (name == "Int8") return WriteNumber<int8_t>(from, value);
    if (name == "Int16") return WriteNumber<int16_t>(from, value);
    if (name == "Int32") return WriteNumber<int32_t>(from, value);
    if (name == "Int64") return WriteNumber<int64_t>(from, value);
    if (name == "Uint8") return WriteNumber<uint8_t>(from, value);
    if (name == "Uint16") return WriteNumber<uint16_t>(from, value);
    if (name == "Uint32") return WriteNumber<uint32_t>(from, value);
    if (name == "Uint64" || name == "TweakDBID") return WriteNumber<uint64_t>(from, value);
    if (name == "Float") return WriteNumber<float>(from, value);
    if (name == "Double") return WriteNumber<double>(from, value);
    if (name == "String") {
        if (!from.is_string()) return false;
        *static_cast<Engine::String*>(value) = from.get<std::string>();
        return true;
    }
    if (name == "CName") {
        if (!from.is_string()) return false;
        *static_cast<Engine::CName*>(value) = Names::Add(from.get<std::string>());
        return true;
    }
    return false;
}

json ObjectToJson(Engine::IScriptable* object);

// While an engine call is written, objects show their fields, nested only this deep so that a
// cycle of handles ends; a recorded call of the plug-in names its objects only.
constexpr int kFieldDepth = 2;
// Starts at the limit, so objects show no fields unless ValueToJsonWithFields has lowered it on
// this thread.
thread_local int fieldDepth = kFieldDepth;

bool ShowsFields() { return fieldDepth < kFieldDepth; }

// Walks from the object's own class up through its parents, so inherited fields are gathered into
// the same flat JSON object.
json FieldsToJson(Engine::IScriptable* object) {
    json fields = json::object();
    // Raised before any field is converted, because a handle among the fields leads back to
    // ObjectToJson, which reads the counter to decide whether to go deeper.
    ++fieldDepth;
    for (const Engine::Class* c = object->GetType(); c; c = c->parent) {
        // Declared properties lie at a byte offset from the object's address; added fields have
        // their value located by AddedFieldValue instead.
        for (const Engine::Property& field : c->Properties()) {
            fields[field.name] = ValueToJson(field.type, reinterpret_cast<const char*>(object) + field.offset);
        }
        for (const auto& added : c->AddedFields()) fields[added->name] = ValueToJson(added->type, Engine::AddedFieldValue(object, *added));
    }
    --fieldDepth;
    return fields;
}

json ObjectToJson(Engine::IScriptable* object) {
    if (!object) return nullptr;
    json described = {{"class", object->GetType()->Name()}};
    // Entities return before the depth test, so they are described by class and id even while
    // fields are being shown.
    if (auto* entity = dynamic_cast<Engine::Entity*>(object)) {
        described["id"] = entity->entityId.hash;
        return described;
    }
    // Counting from 0, the outermost object shows its fields, an object held by it shows its own
    // at 1, and one held by that stands at 2 and gives its class only.
    if (ShowsFields()) {
        json fields = FieldsToJson(object);
        // An object without fields gets no "fields" key rather than an empty one.
        if (!fields.empty()) described["fields"] = std::move(fields);
    }
    return described;
}

}  // namespace

json ValueToJson(const Engine::IType* type, const void* value) {
    switch (type->Kind()) {
        case Engine::TypeKind::Fundamental: return FundamentalToJson(type->Name(), value);
        case Engine::TypeKind::Enum: {
            auto* enumType = static_cast<const Engine::EnumType*>(type);
            int64_t number = enumType->Read(value);
            std::string_view name = enumType->NameOf(number);
            // A number without a name is written as the number itself, which JsonToValue accepts,
            // so such a value still survives the way back.
            return name.empty() ? json(number) : json(std::string(name));
        }
        case Engine::TypeKind::Struct: {
            json object = json::object();
            for (const Engine::Property& field : static_cast<const Engine::StructType*>(type)->Fields()) {
                // Field offsets count from the start of the struct, so a nested struct works with
                // its own start address.
                object[field.name] = ValueToJson(field.type, static_cast<const char*>(value) + field.offset);
            }
            return object;
        }
        case Engine::TypeKind::Array: {
            auto* arrayType = static_cast<const Engine::ArrayType*>(type);
            json items = json::array();
            for (uint32_t i = 0; i < Engine::ArrayType::Length(value); ++i) {
                items.push_back(ValueToJson(arrayType->Element(), arrayType->At(value, i)));
            }
            return items;
        }
        case Engine::TypeKind::Handle:
        case Engine::TypeKind::WeakHandle:
            // Without a referent the handle becomes null.
            return ObjectToJson(static_cast<const Engine::HandleType*>(type)->Referent(value));
        case Engine::TypeKind::Class: return {{"type", type->Name()}};  // a class held by value
    }
    return nullptr;
}

json ValueToJsonWithFields(const Engine::IType* type, const void* value) {
    // The previous depth is put back afterwards, so later plain ValueToJson calls on this thread
    // again name objects without their fields.
    int outer = fieldDepth;
    fieldDepth = 0;
    json described = ValueToJson(type, value);
    fieldDepth = outer;
    return described;
}

bool JsonToValue(const Engine::IType* type, const json& from, void* value) {
    switch (type->Kind()) {
        case Engine::TypeKind::Fundamental: return JsonToFundamental(type->Name(), from, value);
        case Engine::TypeKind::Enum: {
            auto* enumType = static_cast<const Engine::EnumType*>(type);
            // Integers are stored without looking for a matching name. A fraction such as 2.5 is
            // neither integer nor text and is refused below.
            if (from.is_number_integer()) {
                enumType->Write(value, from.get<int64_t>());
                return true;
            }
            std::optional<int64_t> number = from.is_string() ? enumType->ValueOf(from.get<std::string>()) : std::nullopt;
            if (!number) return false;
            enumType->Write(value, *number);
            return true;
        }
        case Engine::TypeKind::Struct: {
            if (!from.is_object()) return false;
            for (const Engine::Property& field : static_cast<const Engine::StructType*>(type)->Fields()) {
                auto found = from.find(field.name);
                // A field missing from the JSON keeps what the memory already holds, and keys that
                // match no field are ignored.
                if (found == from.end()) continue;
                if (!JsonToValue(field.type, *found, static_cast<char*>(value) + field.offset)) return false;
            }
            return true;
        }
        case Engine::TypeKind::Array: {
            if (!from.is_array()) return false;
            auto* arrayType = static_cast<const Engine::ArrayType*>(type);
            // The array takes the JSON's length first, so that each element has memory before At
            // is asked for its address.
            arrayType->Resize(value, static_cast<uint32_t>(from.size()));
            for (uint32_t i = 0; i < from.size(); ++i) {
                if (!JsonToValue(arrayType->Element(), from[i], arrayType->At(value, i))) return false;
            }
            return true;
        }
        // Handles, weak handles and classes held by value end here whatever the JSON says, even
        // null. A struct with such a field can be read only if the JSON leaves that key out.
        default: return false;
    }
}

}  // namespace ScriptVM
