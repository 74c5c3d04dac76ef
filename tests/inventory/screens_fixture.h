#pragma once
// The inventory screens in the bundle's scripts: loaded once per suite with the probes of
// tests/inventory/screen_probes; each test starts with a playing character, a living player, the
// issued list applied, a ready page without focus, no screen and no hub menu open.
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/engine/entity.h"
#include "platform/engine/game_world.h"
#include "tests/scriptface/suite_bundle.h"

namespace InventoryScreens {

using Object = Engine::Handle<Engine::IScriptable>;

class LoadedScreens final : public ScriptFace::SuiteBundle {
public:
    void Start() { SuiteBundle::Start("tests/inventory/screen_probes"); }
    using BundleScripts::CallNetVoid;
};

class ScreensSuite : public testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    static LoadedScreens& Bundle() { return *bundle_; }

    template <class Result, class... Values>
    Result Probe(const std::string& name, Values... values) {
        return Bundle().CallGlobal<Result>("Vantorel.Tests.InventoryScreens." + name, values...);
    }
    template <class... Values>
    void Run(const std::string& name, Values... values) {
        Bundle().CallGlobalVoid("Vantorel.Tests.InventoryScreens." + name, values...);
    }
    template <class... Values>
    std::string Text(const std::string& name, Values... values) {
        return Probe<Engine::String>(name, values...).c_str();
    }

    // The page's state as the plug-in answers it.
    void Page(bool ready, bool focused);
    void Open(const std::string& tab) { Run("TestInvOpen", Engine::String(tab)); }
    void Web(const std::string& event, const std::string& payload) {
        Run("TestInvWeb", Engine::String(event), Engine::String(payload));
    }
    // "closed", "web" or "ink".
    std::string Shown() { return Text("TestInvShown"); }
    // Frames of 10 ms until `seconds` passed.
    void Wait(double seconds);
    // The payloads the scripts emitted for the page event.
    std::vector<std::string> Emits(const std::string& event);
    std::vector<std::string> Sent();
    std::vector<std::string> Logs(const std::string& prefix);
    // Forgets the calls so far.
    void Forget();

    static inline LoadedScreens* bundle_ = nullptr;
    Engine::Handle<Engine::PlayerPuppet> player_;
};

}  // namespace InventoryScreens
