/*
 * Gives the health bar tests access to the bar's widgets and to the script systems that fill it. A
 * widget is looked up by name from the bar's root, which is asked for anew at each call, so the
 * lookup follows the bar of the latest spawn. Spawn the player before using the widget helpers,
 * because the bar comes up with the player.
 */
#include "tests/sessionframe/health_bar_fixture.h"

#include "platform/engine/game_world.h"
#include "platform/engine/name_pool.h"
#include "platform/engine/player_hud.h"
#include "platform/engine/script_systems.h"

namespace SessionFrame {
namespace {

// Tests the widget itself before its children, so a parent wins over a descendant of the same
// name. A widget that is no compound ends the branch.
Engine::InkWidget* Find(Engine::InkWidget& widget, Engine::CName name) {
    if (widget.name == name) return &widget;
    auto* compound = dynamic_cast<Engine::InkCompoundWidget*>(&widget);
    if (!compound) return nullptr;
    for (const auto& child : compound->children) {
        if (Engine::InkWidget* found = Find(*child.Get(), name)) return found;
    }
    return nullptr;
}

}  // namespace

Engine::InkWidget* FindWidget(Engine::InkWidget& widget, const std::string& name) {
    return Find(widget, Engine::NamePool::Add(name.c_str()));
}

void HealthBarScripts::SpawnPlayer() { player_ = Engine::Handle<Engine::IScriptable>(Engine::SpawnLocalPlayer({0x7}, {0, 0, 0, 1})); }

Engine::Handle<Engine::IScriptable> HealthBarScripts::Bar() { return Engine::PlayerHealthBar(); }

Engine::InkCompoundWidget& HealthBarScripts::Root() {
    // Needs a bar whose root is a compound widget, as the result is dereferenced at once.
    return *dynamic_cast<Engine::InkCompoundWidget*>(CallMethod<Engine::Handle<Engine::IScriptable>>(Bar(), "GetRootWidget").Get());
}

Engine::InkWidget* HealthBarScripts::Widget(const std::string& name) { return FindWidget(Root(), name); }

std::string HealthBarScripts::TextOf(const std::string& name) {
    auto* text = dynamic_cast<Engine::InkText*>(Widget(name));
    return text ? text->text : "<none>";
}

Engine::Handle<Engine::IScriptable> HealthBarScripts::System(const char* fullName) {
    return Engine::FindScriptableSystem(Engine::CName(fullName));
}

}  // namespace SessionFrame
