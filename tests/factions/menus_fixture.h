#pragma once
// The player menu, the terminal and the emergency app driven through the menus' probes: what
// reaches the jobs system from them, the top popup's visible widgets, typing and clicks.
#include <string>

#include "platform/engine/ink_widgets.h"
#include "tests/factions/factions_fixture.h"

namespace Factions {

struct Target {
    std::string id = "7";
    std::string name = "Bob Ray";
    std::string faction;
    int32_t wanted = 0;
    bool cuffed = false;
    bool dragged = false;
    bool dead = false;
};

class MenusSuite : public FactionsSuite {
protected:
    // What reached the jobs system's seams, in order ("send /cuff 7", "addcall …", "invite").
    Lines Seen();
    // Only the commands sent.
    Lines Sent();

    // Opens the player menu on the target and lets it attach.
    void OpenPlayer(const Target& target, const std::string& kind, bool duty);
    bool PlayerOpen();
    void OpenTerminal(const std::string& mode, const std::string& tab, const std::string& faction = "Valentinos");
    bool TerminalOpen();
    std::string TerminalTab();
    void Data(const std::string& text);

    // The top popup's canvas; null without one.
    Engine::InkWidget* Screen();
    Lines Texts() { return Texts(Screen()); }
    static Lines Texts(Engine::InkWidget* root);
    bool Shows(const std::string& text) { return Shows(Screen(), text); }
    static bool Shows(Engine::InkWidget* root, const std::string& text);
    // The visible widgets of that name under the root.
    static int Count(Engine::InkWidget* root, const std::string& name);
    int Count(const std::string& name) { return Count(Screen(), name); }
    void Click(const std::string& name) { Click(Screen(), name); }
    static void Click(Engine::InkWidget* root, const std::string& name);
    void Type(const std::string& input, const std::string& text);
    // The open menu's input's length limit; -1 without that input.
    int32_t Limit(const std::string& input);
};

}  // namespace Factions
