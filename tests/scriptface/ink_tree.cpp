/*
 * Walks a widget tree depth first, parents before children, to find a widget by name or to gather
 * the texts on show. A hidden widget cuts off everything under it, for the texts in every case and
 * for the name search only on request.
 */
#include "tests/scriptface/ink_tree.h"

#include "platform/engine/name_pool.h"

namespace ScriptFace {
namespace {

void Collect(const Engine::InkWidget* widget, const std::function<bool(const Engine::InkText&)>& skip,
             std::vector<std::string>& texts) {
    if (!widget || !widget->visible) return;
    // An empty `skip` must be tested before the call, since calling an empty std::function throws.
    // A skipped text loses only its own line; the walk goes on below.
    if (auto* text = dynamic_cast<const Engine::InkText*>(widget); text && !(skip && skip(*text))) {
        texts.emplace_back(text->text.c_str());
    }
    if (auto* compound = dynamic_cast<const Engine::InkCompoundWidget*>(widget)) {
        for (const auto& child : compound->children) Collect(child.Get(), skip, texts);
    }
}

}  // namespace

Engine::InkWidget* FindWidget(Engine::InkWidget* widget, const std::string& name, bool visibleOnly) {
    if (!widget || (visibleOnly && !widget->visible)) return nullptr;
    if (Engine::NamePool::Text(widget->name) == name) return widget;
    auto* compound = dynamic_cast<Engine::InkCompoundWidget*>(widget);
    if (!compound) return nullptr;
    // With duplicate names the first in tree order wins.
    for (const auto& child : compound->children) {
        if (Engine::InkWidget* found = FindWidget(child.Get(), name, visibleOnly)) return found;
    }
    return nullptr;
}

std::vector<std::string> VisibleTexts(const Engine::InkWidget* widget, const std::function<bool(const Engine::InkText&)>& skip) {
    std::vector<std::string> texts;
    Collect(widget, skip, texts);
    return texts;
}

}  // namespace ScriptFace
