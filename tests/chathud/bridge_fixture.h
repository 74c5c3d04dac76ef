#pragma once
// The HUD page's bridge in the bundle's scripts, on the chat's loaded machine: each test has a
// fresh bridge that only the test ticks (0.1 s a step), the page's web interface ready, a
// character "Ann Lee" (public id 42) played, the player unharmed with empty hands, no page focus.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/delay_system.h"
#include "tests/chathud/chat_fixture.h"

namespace ChatHud {

class HudBridge : public ChatSuite {
protected:
    void SetUp() override;
    void TearDown() override;

    // Ticks of the bridge, each after 0.1 s of engine time.
    void Step(int ticks = 1);
    void FromPage(const std::string& event, const std::string& data);
    // "hud:ready" with the page's mode after the first hello.
    void Link(const std::string& mode = "full");
    // The data of each "hud:…" event the bridge sent, oldest first.
    std::vector<std::string> Sent(const std::string& event);
    // The last state sent, parsed; null before any.
    nlohmann::json LastState();
    bool Query(const std::string& name) { return Method<bool>(web_, name); }
    // The local messages the chat shows, newest last.
    std::vector<std::string> Messages();
    Object Characters();
    void SetBoard(const char* definition, const char* field, int value);
    void SetPlayerState(const char* field, int value);
    void SetHealth(float percent);
    // A script global of the bridge's probes.
    void Probe(const std::string& name) { Bundle().CallGlobalVoid("Vantorel.Tests.Bridge." + name); }

    Object web_;
};

}  // namespace ChatHud
