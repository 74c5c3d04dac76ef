#pragma once
// The downed state's suites: the jobs system, the local player's health, effects and vitals, and
// the death screen on the HUD layer.
#include <string>

#include "platform/engine/ink_widgets.h"
#include "tests/factions/factions_fixture.h"

namespace Factions {

class DownedSuite : public FactionsSuite {
public:
    static constexpr Engine::EntityID kPlayer{0x54};

protected:

    Object Jobs() { return System("Vantorel.Jobs.VantorelJobsSystem"); }
    bool IsDowned() { return Method<bool>(Jobs(), "IsDowned"); }
    bool WantsResurrect() { return Method<bool>(Jobs(), "WantsResurrect"); }
    // The key as the jobs system hands it over; true when the downed state took it.
    bool DownedKey(int32_t key) { return Method<bool>(Jobs(), "TestDownedKey", key); }
    static float Health();
    static bool Restricted(const char* effect);
    // The ink death screen on the HUD layer; null without one.
    static Engine::InkWidget* InkScreen();
    // A widget of the ink screen by name; null without one.
    static Engine::InkWidget* Part(const std::string& name);
    static std::string TextOf(const std::string& name);
    // The net log's lines that contain the text.
    int LogLinesWith(const std::string& text);
};

}  // namespace Factions
