/*
 * Reads what the downed tests check: health and restrictions come from the engine by the player's
 * entity id, the death screen from the widgets under the HUD window. The screen is looked up
 * afresh on each call, so one closed or rebuilt in between is noticed.
 */
#include "tests/factions/downed_fixture.h"

#include "platform/engine/ink_layers.h"
#include "platform/engine/stat_pools.h"
#include "platform/engine/status_effects.h"
#include "platform/engine/tweak_db.h"
#include "tests/scriptface/ink_tree.h"

namespace Factions {

float DownedSuite::Health() { return Engine::StatPoolPercent(kPlayer, Engine::StatPool::Health); }

bool DownedSuite::Restricted(const char* effect) {
    return Engine::HasStatusEffect(kPlayer, Engine::TweakDBIdOf(std::string("GameplayRestriction.") + effect));
}

Engine::InkWidget* DownedSuite::InkScreen() {
    Engine::Handle<Engine::InkCompoundWidget> window = Engine::HudLayerWindow();
    return window ? ScriptFace::FindWidget(window.Get(), "VantorelDeathScreen", false) : nullptr;
}

// Hidden widgets are found too, which lets the tests read the visible flag of a hidden hint.
Engine::InkWidget* DownedSuite::Part(const std::string& name) { return ScriptFace::FindWidget(InkScreen(), name, false); }

// The marker keeps a missing text apart from an empty one.
std::string DownedSuite::TextOf(const std::string& name) {
    auto* text = dynamic_cast<Engine::InkText*>(Part(name));
    return text ? std::string(text->text.c_str()) : std::string("<none>");
}

int DownedSuite::LogLinesWith(const std::string& text) {
    int count = 0;
    for (const nlohmann::json& line : Bundle().FirstArguments("NetworkGameSystem.Log")) {
        if (line.get<std::string>().find(text) != std::string::npos) ++count;
    }
    return count;
}

}  // namespace Factions
