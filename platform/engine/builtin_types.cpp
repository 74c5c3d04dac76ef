// The types the engine has before any module registers its own.
#include "platform/engine/entity.h"
#include "platform/engine/game_instance.h"
#include "platform/engine/type_system.h"
#include "platform/engine/value_types.h"

namespace Engine {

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
    AddOwned(std::make_unique<ValueType<Vector4>>("Vector4"));
    AddOwned(std::make_unique<ValueType<Quaternion>>("Quaternion"));
    AddOwned(std::make_unique<ValueType<EulerAngles>>("EulerAngles"));
    AddOwned(std::make_unique<ValueType<EntityID>>("entEntityID"));
    AddOwned(std::make_unique<ValueType<ItemID>>("gameItemID"));

    auto scriptable = std::make_unique<AbstractClass>("IScriptable", nullptr);
    auto gameSystem = std::make_unique<AbstractClass>("gameIGameSystem", scriptable.get());
    AddOwned(std::move(scriptable));
    AddOwned(std::move(gameSystem));
    AddOwned(std::make_unique<NativeClass<ScriptGameInstance>>("ScriptGameInstance"));

    // The engine's own script names.
    for (auto [native, script] : {std::pair{"gameIGameSystem", "IGameSystem"}, {"ScriptGameInstance", "GameInstance"}}) {
        scriptToNative_[CName(script)] = {script, native};
        nativeToScript_[CName(native)] = {native, script};
    }
    RegisterEntityTypes(*this);
}

}  // namespace Engine
