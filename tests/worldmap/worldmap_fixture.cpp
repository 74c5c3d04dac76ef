#include "tests/worldmap/worldmap_fixture.h"

#include "platform/engine/delay_system.h"
#include "platform/engine/game_world.h"
#include "platform/engine/ink_widgets.h"
#include "platform/engine/name_pool.h"
#include "platform/engine/world.h"

namespace WorldMap {
namespace {

constexpr Engine::EntityID kPlayer{0x7};

void CollectTexts(const Engine::InkWidget* widget, std::vector<std::string>& texts) {
    if (!widget || !widget->visible) return;
    if (auto* text = dynamic_cast<const Engine::InkText*>(widget)) texts.emplace_back(text->text.c_str());
    if (auto* compound = dynamic_cast<const Engine::InkCompoundWidget*>(widget)) {
        for (const auto& child : compound->children) CollectTexts(child.Get(), texts);
    }
}

Engine::InkWidget* FindIn(Engine::InkWidget* widget, const std::string& name, bool visibleOnly) {
    if (!widget || (visibleOnly && !widget->visible)) return nullptr;
    if (Engine::NamePool::Text(widget->name) == name) return widget;
    auto* compound = dynamic_cast<Engine::InkCompoundWidget*>(widget);
    if (!compound) return nullptr;
    for (const auto& child : compound->children) {
        if (Engine::InkWidget* found = FindIn(child.Get(), name, visibleOnly)) return found;
    }
    return nullptr;
}

}  // namespace

void MapSuite::SetUpTestSuite() {
    bundle_ = new LoadedMaps();
    bundle_->Start();
}

void MapSuite::TearDownTestSuite() {
    bundle_->Stop();
    delete bundle_;
    bundle_ = nullptr;
}

void MapSuite::SetUp() {
    ASSERT_NE(bundle_, nullptr);
    Engine::ClearWorldEntities();
    player_ = Object(Engine::SpawnLocalPlayer(kPlayer, {0, 0, 0, 1}));
    Run("TestForgetMaps");
    Bundle().Program("VantorelUI_IsFocused", ScriptVM::Answer::Value(false));
    Bundle().Forget();
    Bundle().Program("VantorelUI_IsFocused", ScriptVM::Answer::Value(false));
}

void MapSuite::TearDown() {
    EXPECT_EQ(Bundle().Errors(), "");
    Run("TestForgetMaps");
    Engine::ClearWorldEntities();
    player_ = {};
}

void MapSuite::Frames(int count, double dt) {
    for (int i = 0; i < count; ++i) Engine::BeginFrame(dt);
}

std::vector<std::string> MapSuite::Logs(const std::string& prefix) {
    std::vector<std::string> lines;
    for (const nlohmann::json& line : Bundle().FirstArguments("NetworkGameSystem.Log")) {
        if (line.get<std::string>().starts_with(prefix)) lines.push_back(line.get<std::string>());
    }
    return lines;
}

std::vector<std::string> MapSuite::VisibleTexts(const Object& widget) {
    std::vector<std::string> texts;
    CollectTexts(dynamic_cast<const Engine::InkWidget*>(widget.Get()), texts);
    return texts;
}

Object MapSuite::FindVisible(const Object& widget, const std::string& name) {
    return Object(FindIn(dynamic_cast<Engine::InkWidget*>(widget.Get()), name, true));
}

Object MapSuite::Find(const Object& widget, const std::string& name) {
    return Object(FindIn(dynamic_cast<Engine::InkWidget*>(widget.Get()), name, false));
}

}  // namespace WorldMap
