#pragma once
// The bundle's scripts loaded once per suite with a played character's probes and the suite's own
// (each suite names its folder in its SetUpTestSuite); each test starts with a player at the origin facing north (the camera at its eyes), a character
// "Ann Lee" (public id 42) played, the page's web interface not ready and no page focus.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/engine/input_callbacks.h"
#include "platform/engine/notifications.h"
#include "tests/scriptface/suite_bundle.h"

namespace ScriptFace {

using Object = Engine::Handle<Engine::IScriptable>;
using Lines = std::vector<std::string>;

class PlayedBundle final : public SuiteBundle {
public:
    using BundleScripts::CallNetVoid;
    void Start(const std::string& probes);
    // A fresh game instance for each test: new systems, timers and blackboards.
    void Fresh();
};

// Windows virtual-key codes, as the stand-in game raises them.
namespace Keys {
enum Key : int32_t { kEnter = 13, kEscape = 27, kE = 'E', kF = 'F', kG = 'G', kR = 'R' };
}

class PlayedSuite : public testing::Test {
protected:
    static constexpr double kFrame = 0.05;

    // A derived suite's SetUpTestSuite calls this with its probes' folder.
    static void StartSuite(const std::string& probes);
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    static PlayedBundle& Bundle() { return *bundle_; }
    // Forgets what was recorded; the page not ready and not focused, the server link up.
    void Defaults();
    void Answer(const std::string& member, nlohmann::json value) { Bundle().Program(member, ScriptVM::Answer::Value(std::move(value))); }
    void PageReady(bool ready) { Answer("VantorelUI_IsReady", ready); }
    void PageFocused(bool focused) { Answer("VantorelUI_IsFocused", focused); }

    // A character-channel text from the server, as the plug-in hands it to the scripts.
    void Packet(const std::string& text);
    // Engine frames of 0.05 s for that long: timers and ticks run.
    void Wait(double seconds);
    void Key(int32_t key) { Engine::RaiseKeyInput(key, false); }
    void StopPlaying();

    // The commands sent to the server ("CMD|" lines), without "CMD|", in order.
    Lines Commands();
    // The data of each page event of that name, in order.
    Lines Emitted(const std::string& event);
    // The last on-screen message and how long it shows.
    std::optional<Engine::SimpleScreenMessage> Message() { return Engine::OnscreenMessage(); }
    std::string MessageText();

    Object System(const std::string& name);

    template <class Result, class... Values>
    Result Method(const Object& object, const std::string& name, Values... values) {
        return Bundle().CallMethod<Result>(object, name, values...);
    }
    template <class... Values>
    void Call(const Object& object, const std::string& name, Values... values) {
        Bundle().CallMethodVoid(object, name, values...);
    }

    static inline PlayedBundle* bundle_ = nullptr;
};

}  // namespace ScriptFace
