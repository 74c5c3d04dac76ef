/*
 * Finds widgets for the car tests and acts on them. Popup() gives the root that Texts(), Shows()
 * and Click() search; a null root reads as no texts, but fails a click.
 */
#include "tests/cars/core_fixture.h"

#include <algorithm>

#include "platform/engine/ink_callbacks.h"
#include "platform/engine/ink_popups.h"
#include "tests/scriptface/ink_tree.h"

namespace Cars {

Engine::InkWidget* CoreSuite::Popup() {
    // The last attached popup counts as the top one.
    std::vector<Engine::Handle<Engine::InkPopup>> popups = Engine::AttachedPopups();
    return popups.empty() ? nullptr : &popups.back()->Container();
}

Lines CoreSuite::Texts(Engine::InkWidget* root) {
    if (!root) return {};
    Lines texts = ScriptFace::VisibleTexts(root);
    std::erase_if(texts, [](const std::string& text) { return text.starts_with("NC.NET"); });
    return texts;
}

bool CoreSuite::Shows(Engine::InkWidget* root, const std::string& text) {
    Lines texts = Texts(root);
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// A failed ASSERT leaves just this function; the calling test goes on.
void CoreSuite::Click(Engine::InkWidget* root, const std::string& name) {
    Engine::InkWidget* widget = root ? ScriptFace::FindWidget(root, name, true) : nullptr;
    ASSERT_NE(widget, nullptr) << name;
    Engine::Click(*widget);
}

}  // namespace Cars
