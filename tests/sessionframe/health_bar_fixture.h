#pragma once
// The bundle's scripts with the game's health bar, which comes up with the player: its widgets by
// name and the scripts' systems that fill it.
#include <string>

#include "platform/engine/ink_widgets.h"
#include "tests/scriptface/bundle_fixture.h"

namespace SessionFrame {

// The first widget of that name at or below `widget`, depth first; null when there is none.
Engine::InkWidget* FindWidget(Engine::InkWidget& widget, const std::string& name);

class HealthBarScripts : public ScriptFace::BundleScripts {
protected:
    void SetActive(bool active) { Program("VantorelMP_IsActive", ScriptVM::Answer::Value(active)); }
    // The player spawns, and the HUD with it.
    void SpawnPlayer();
    Engine::Handle<Engine::IScriptable> Bar();
    Engine::InkCompoundWidget& Root();
    // FindWidget below the bar's root.
    Engine::InkWidget* Widget(const std::string& name);
    // The text of that text widget; "<none>" without one.
    std::string TextOf(const std::string& name);
    Engine::Handle<Engine::IScriptable> System(const char* fullName);

    Engine::Handle<Engine::IScriptable> player_;
};

}  // namespace SessionFrame
