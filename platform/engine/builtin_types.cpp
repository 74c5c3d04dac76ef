// The types the engine has before any module registers its own.
#include <cstddef>

#include "platform/engine/entity.h"
#include "platform/engine/game_instance.h"
#include "platform/engine/scriptable_functions.h"
#include "platform/engine/struct_type.h"
#include "platform/engine/type_system.h"
#include "platform/engine/value_types.h"

namespace Engine {
namespace {

// One row of a struct's field list: the script's field name, the name of its type and where it
// lies in the C++ struct.
struct FieldOf {
    const char* name;
    const char* type;
    size_t offset;
};

// A struct type over the C++ struct T, its fields named as the scripts name them.
template <class T>
std::unique_ptr<StructType> EngineStruct(TypeSystem& types, const char* name, std::initializer_list<FieldOf> fields) {
    std::vector<Property> properties;
    for (const FieldOf& field : fields) {
        // The type is resolved here and now, not at first use, so each field type must be
        // registered before the struct that uses it. The cast is needed because braces refuse a
        // silent narrowing from size_t.
        properties.push_back({field.name, types.GetType(CName(field.type)), static_cast<uint32_t>(field.offset)});
    }
    // Size and alignment come from T itself, so script values have the same layout as the C++
    // struct and native code can read them in place.
    return std::make_unique<StructType>(name, sizeof(T), alignof(T), std::move(properties));
}

}  // namespace

// The order matters: plain values come first, then the structs whose fields look them up by name,
// then the base classes, and last the functions and entity types registered with the finished set.
void TypeSystem::RegisterBuiltInTypes() {
    AddOwned(std::make_unique<ValueType<bool>>("Bool"));
    AddOwned(std::make_unique<ValueType<int8_t>>("Int8"));
    AddOwned(std::make_unique<ValueType<uint8_t>>("Uint8"));
    AddOwned(std::make_unique<ValueType<int16_t>>("Int16"));
    AddOwned(std::make_unique<ValueType<uint16_t>>("Uint16"));
    AddOwned(std::make_unique<ValueType<int32_t>>("Int32"));
    AddOwned(std::make_unique<ValueType<uint32_t>>("Uint32"));
    AddOwned(std::make_unique<ValueType<int64_t>>("Int64"));
    AddOwned(std::make_unique<ValueType<uint64_t>>("Uint64"));
    AddOwned(std::make_unique<ValueType<float>>("Float"));
    AddOwned(std::make_unique<ValueType<double>>("Double"));
    AddOwned(std::make_unique<ValueType<String>>("String"));
    AddOwned(std::make_unique<ValueType<CName>>("CName"));
    AddOwned(std::make_unique<ValueType<TweakDBID>>("TweakDBID"));
    // Offsets are taken with offsetof, so reordering the C++ members is harmless, but renaming or
    // retyping one means changing its row here.
    AddOwned(EngineStruct<Vector3>(*this, "Vector3",
                                   {{"X", "Float", offsetof(Vector3, X)},
                                    {"Y", "Float", offsetof(Vector3, Y)},
                                    {"Z", "Float", offsetof(Vector3, Z)}}));
    AddOwned(EngineStruct<Vector4>(*this, "Vector4",
                                   {{"X", "Float", offsetof(Vector4, X)},
                                    {"Y", "Float", offsetof(Vector4, Y)},
                                    {"Z", "Float", offsetof(Vector4, Z)},
                                    {"W", "Float", offsetof(Vector4, W)}}));
    AddOwned(EngineStruct<Quaternion>(*this, "Quaternion",
                                      {{"i", "Float", offsetof(Quaternion, i)},
                                       {"j", "Float", offsetof(Quaternion, j)},
                                       {"k", "Float", offsetof(Quaternion, k)},
                                       {"r", "Float", offsetof(Quaternion, r)}}));
    AddOwned(EngineStruct<EulerAngles>(*this, "EulerAngles",
                                       {{"Roll", "Float", offsetof(EulerAngles, Roll)},
                                        {"Pitch", "Float", offsetof(EulerAngles, Pitch)},
                                        {"Yaw", "Float", offsetof(EulerAngles, Yaw)}}));
    AddOwned(EngineStruct<EntityID>(*this, "entEntityID", {{"hash", "Uint64", offsetof(EntityID, hash)}}));
    // The script's field name need not be the C++ one: "id" is the member tdbid. Its type
    // TweakDBID has to be registered above this.
    AddOwned(EngineStruct<ItemID>(*this, "gameItemID",
                                  {{"id", "TweakDBID", offsetof(ItemID, tdbid)},
                                   {"rngSeed", "Uint32", offsetof(ItemID, rngSeed)},
                                   {"uniqueCounter", "Uint16", offsetof(ItemID, uniqueCounter)},
                                   {"structure", "Uint8", offsetof(ItemID, structure)},
                                   {"flags", "Uint8", offsetof(ItemID, flags)}}));
    AddOwned(EngineStruct<ResRef>(*this, "ResRef", {{"hash", "Uint64", offsetof(ResRef, hash)}}));

    auto scriptable = std::make_unique<AbstractClass>("IScriptable", nullptr);
    // Takes the base class as a raw pointer, so this must come before scriptable is moved from,
    // when get() would give null. Moving the owner does not move the object, so the pointer stays
    // good afterwards.
    auto gameSystem = std::make_unique<AbstractClass>("gameIGameSystem", scriptable.get());
    AddOwned(std::move(scriptable));
    AddOwned(std::move(gameSystem));
    AddOwned(std::make_unique<NativeClass<ScriptGameInstance>>("ScriptGameInstance"));

    // The engine's own script names.
    for (auto [native, script] : {std::pair{"gameIGameSystem", "IGameSystem"}, {"ScriptGameInstance", "GameInstance"}}) {
        // Both directions are filled, each keyed by the name one starts from: "IGameSystem" leads
        // to "gameIGameSystem" and back. An entry in one map alone would translate one way only.
        scriptToNative_[CName(script)] = {script, native};
        nativeToScript_[CName(native)] = {native, script};
    }
    // These come last because they are handed this type system and can then look up the values,
    // structs and base classes added above.
    RegisterScriptableFunctions(*this);
    RegisterEntityTypes(*this);
}

}  // namespace Engine
