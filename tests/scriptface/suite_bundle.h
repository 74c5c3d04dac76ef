#pragma once
// The bundle's scripts loaded once for a whole test suite (one script machine per suite), with
// the suite's own probes beside the shared ones; each test forgets what the last one left.
#include <string>
#include <vector>

#include "platform/engine/game_instance.h"
#include "platform/engine/game_world.h"
#include "platform/engine/ink_popups.h"
#include "platform/engine/world.h"
#include "tests/scriptface/bundle_fixture.h"
#include "tests/scriptface/bundle_machine.h"

namespace ScriptFace {

class SuiteBundle : public BundleScripts {
public:
    // Loads the scripts with the probes of the folders (relative to the source tree); `active` is
    // the plug-in's switch.
    void Start(std::vector<std::string> probes, bool active = true) {
        SetUp();
        moreProbes_ = std::move(probes);
        Load(active);
    }
    void Start(const std::string& probes, bool active = true) { Start(std::vector<std::string>{probes}, active); }
    void Stop() { TearDown(); }
    // A new game instance with the plug-in's system: fresh systems, no timers, no player, nothing
    // recorded, popups shown.
    void FreshGame() {
        ScriptFace::ForgetNetworkSystem();
        network_ = {};
        Engine::RemoveLocalPlayer();
        Engine::ClearWorldEntities();
        Engine::DestroyGameInstance();
        Engine::CreateGameInstance();
        network_ = ScriptFace::CreateNetworkSystem();
        Engine::SetCustomPopupManagerReady(true);
        Forget();
    }
    // The texts the scripts sent on the character channel, in order.
    std::vector<std::string> SentTexts() {
        std::vector<std::string> texts;
        for (const nlohmann::json& text : FirstArguments("NetworkGameSystem.SendCharacterPacket")) texts.push_back(text.get<std::string>());
        return texts;
    }
    // The log lines that begin with the tag ("[inv] "), without it.
    std::vector<std::string> TaggedLogs(const std::string& tag) {
        std::vector<std::string> lines;
        for (const nlohmann::json& line : FirstArguments("NetworkGameSystem.Log")) {
            const std::string text = line.get<std::string>();
            if (text.starts_with(tag)) lines.push_back(text.substr(tag.size()));
        }
        return lines;
    }
    // Between tests: no calls, lines or knobs are left of the last one.
    void Forget() {
        Recording().Clear();
        ClearEngineCalls();
        errors_.clear();
        infos_.clear();
        ClearKnobs();
    }

    using BundleScripts::Allow;
    using BundleScripts::CallGlobal;
    using BundleScripts::CallGlobalVoid;
    using BundleScripts::CallMethod;
    using BundleScripts::CallMethodVoid;
    using BundleScripts::CallsOf;
    using BundleScripts::CallStatic;
    using BundleScripts::CallStaticVoid;
    using BundleScripts::ClearEngineCalls;
    using BundleScripts::EngineCallsOf;
    using BundleScripts::Errors;
    using BundleScripts::FirstArguments;
    using BundleScripts::Notes;
    using BundleScripts::Program;
    using BundleScripts::Recording;
    using BundleScripts::RemoveGameSystem;
    using BundleScripts::SetKnob;

private:
    void TestBody() override {}
};

}  // namespace ScriptFace
