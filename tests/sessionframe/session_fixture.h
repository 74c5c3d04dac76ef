#pragma once
// The bundle's scripts loaded for the session frame's hooks: the plug-in's switch per case, the
// game's objects and controllers made by their class names, the plug-in log lines the scripts
// wrote, and the game's enumerations as script arguments and results.
#include <string>
#include <vector>

#include "platform/engine/game_menus.h"
#include "platform/engine/ink_controllers.h"
#include "platform/engine/type_system.h"
#include "tests/scriptface/bundle_fixture.h"

namespace SessionFrame {

// A value of one of the game's enumerations, by the enumeration's name.
template <const char* name>
struct GameEnum {
    int32_t value;
};

inline constexpr char kHubMenuItems[] = "HubMenuItems";
inline constexpr char kProficiencyType[] = "gamedataProficiencyType";
inline constexpr char kGameplayRole[] = "EGameplayRole";
inline constexpr char kMappinVisualState[] = "EMappinVisualState";
inline constexpr char kFocusOutlineType[] = "EFocusOutlineType";

}  // namespace SessionFrame

namespace Engine {
template <const char* name>
struct TypeNameOf<SessionFrame::GameEnum<name>> {
    static constexpr const char* kName = name;
};
}  // namespace Engine

namespace SessionFrame {

class SessionScripts : public ScriptFace::BundleScripts {
protected:
    using Object = Engine::Handle<Engine::IScriptable>;

    void SetUp() override {
        BundleScripts::SetUp();
        Load();
        Engine::ClearGameNotices();
    }

    void SetActive(bool active) { Program("VantorelMP_IsActive", ScriptVM::Answer::Value(active)); }

    static Object Make(const char* className) {
        return Object(Engine::TypeSystem::Get().GetClass(className)->CreateInstance());
    }

    // A controller of the class over a root of its own.
    static Object Controller(const char* className) {
        return Engine::MakeInkController(className, Engine::MakeHandle<Engine::InkCompoundWidget>());
    }

    std::vector<std::string> Logs() {
        std::vector<std::string> lines;
        for (const auto& call : CallsOf("NetworkGameSystem.Log")) lines.push_back(call.arguments[0].get<std::string>());
        return lines;
    }
};

}  // namespace SessionFrame
