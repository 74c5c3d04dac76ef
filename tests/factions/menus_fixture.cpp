/*
 * Drives the menus through global script probes and reads the results from two places: the log of
 * what reached the jobs system, and the widget tree of the top popup. Opening a menu asks its
 * probe, waits one frame for the popup to attach and then requires a screen, so the lookups and
 * clicks that follow have a tree to work on. The static helpers take any root, which lets a canvas
 * without a popup use them as well. The assertions inside the helpers end just the helper, so a
 * test goes on after one fails.
 */
#include "tests/factions/menus_fixture.h"

#include <algorithm>
#include <sstream>

#include "platform/engine/ink_callbacks.h"
#include "platform/engine/ink_popups.h"
#include "tests/scriptface/ink_tree.h"

namespace Factions {
namespace {

const std::string kProbes = "Vantorel.Tests.Factions.Menus.";

// An invisible widget ends the descent, so its children do not count even if they are marked
// visible themselves. The root counts too when its name matches.
int CountVisible(const Engine::InkWidget& widget, Engine::CName name) {
    if (!widget.visible) return 0;
    int count = widget.name == name ? 1 : 0;
    if (const auto* compound = dynamic_cast<const Engine::InkCompoundWidget*>(&widget)) {
        for (const Engine::Handle<Engine::InkWidget>& child : compound->children) count += CountVisible(*child.Get(), name);
    }
    return count;
}

}  // namespace

// The probe returns the whole log as one text with a line for each entry; an empty text gives no
// lines.
Lines MenusSuite::Seen() {
    Lines lines;
    std::istringstream text(std::string(Bundle().CallGlobal<Engine::String>(kProbes + "TestMenusSeen").c_str()));
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    return lines;
}

Lines MenusSuite::Sent() {
    Lines commands;
    for (const std::string& line : Seen()) {
        // "send " is 5 characters long, so "send /cuff 7" becomes "/cuff 7". Other entries, such
        // as "invite", are passed over.
        if (line.starts_with("send ")) commands.push_back(line.substr(5));
    }
    return commands;
}

void MenusSuite::OpenPlayer(const Target& target, const std::string& kind, bool duty) {
    ASSERT_TRUE(Bundle().CallGlobal<bool>(kProbes + "TestMenusOpenPlayer", Engine::String(target.id), Engine::String(target.name),
                                          Engine::String(target.faction), target.wanted, target.cuffed, target.dragged, target.dead,
                                          Engine::String(kind), duty));
    // The popup attaches after the probe has returned, so without this frame Screen() could still
    // be null.
    Wait(kFrame);
    ASSERT_NE(Screen(), nullptr) << "the menu did not attach";
}

bool MenusSuite::PlayerOpen() { return Bundle().CallGlobal<bool>(kProbes + "TestMenusPlayerOpen"); }

void MenusSuite::OpenTerminal(const std::string& mode, const std::string& tab, const std::string& faction) {
    ASSERT_TRUE(Bundle().CallGlobal<bool>(kProbes + "TestMenusOpenTerminal", Engine::String(mode), Engine::String(tab), Engine::String(faction)));
    Wait(kFrame);
    ASSERT_NE(Screen(), nullptr) << "the terminal did not attach";
}

bool MenusSuite::TerminalOpen() { return Bundle().CallGlobal<bool>(kProbes + "TestMenusTerminalOpen"); }

std::string MenusSuite::TerminalTab() { return Bundle().CallGlobal<Engine::String>(kProbes + "TestMenusTerminalTab").c_str(); }

void MenusSuite::Data(const std::string& text) { Bundle().CallGlobalVoid(kProbes + "TestMenusTerminalData", Engine::String(text)); }

// The last popup attached counts as the top one. The pointer does not keep the popup alive, so
// fetch it again after a menu closes or opens.
Engine::InkWidget* MenusSuite::Screen() {
    std::vector<Engine::Handle<Engine::InkPopup>> popups = Engine::AttachedPopups();
    return popups.empty() ? nullptr : &popups.back()->Container();
}

Lines MenusSuite::Texts(Engine::InkWidget* root) { return root ? ScriptFace::VisibleTexts(root) : Lines{}; }

// Compares whole texts, not parts: "NCPD" is not found in "> NCPD".
bool MenusSuite::Shows(Engine::InkWidget* root, const std::string& text) {
    Lines texts = Texts(root);
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

int MenusSuite::Count(Engine::InkWidget* root, const std::string& name) { return root ? CountVisible(*root, Engine::CName(name)) : 0; }

// A missing root and a missing widget both fail here with the widget's name, before anything is
// dereferenced.
void MenusSuite::Click(Engine::InkWidget* root, const std::string& name) {
    Engine::InkWidget* widget = root ? ScriptFace::FindWidget(root, name, true) : nullptr;
    ASSERT_NE(widget, nullptr) << name;
    Engine::Click(*widget);
}

void MenusSuite::Type(const std::string& input, const std::string& text) {
    ASSERT_TRUE(Bundle().CallGlobal<bool>(kProbes + "TestMenusType", Engine::String(input), Engine::String(text))) << input;
}

int32_t MenusSuite::Limit(const std::string& input) {
    return Bundle().CallGlobal<int32_t>(kProbes + "TestMenusInputLimit", Engine::String(input));
}

}  // namespace Factions
