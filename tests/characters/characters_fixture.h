#pragma once
// The character session in the bundle's scripts: the scripts are loaded once per suite (with the
// probes of tests/characters/probes), and each test starts on a new game instance (new systems,
// no timers), the plug-in logged in, nothing recorded, no player. Server texts go in through the
// plug-in's character callback; the engine's clock is stepped in frames of 50 ms.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/engine/customization_system.h"
#include "platform/engine/notifications.h"
#include "tests/scriptface/suite_bundle.h"

namespace Characters {

using Object = Engine::Handle<Engine::IScriptable>;

// An option of the appearance editor with five names, shown and editable.
Engine::CustomizationChoice EditorOption(const std::string& name, int32_t bodyPart, int32_t current);
// The player's customization holds these options of the head, the body and the arms.
void SetEditorOptions(const std::array<std::vector<Engine::CustomizationChoice>, 3>& options);

// The bundle's scripts in the machine for a whole suite, with the character probes; each test
// gets a new game instance.
class LoadedBundle final : public ScriptFace::SuiteBundle {
public:
    void Start();
    // A new game instance with the plug-in's system: fresh systems, no timers, nothing recorded.
    void Fresh();
    void SetConnected(bool connected);

    using BundleScripts::CallNetVoid;
};

class CharacterSuite : public testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    static LoadedBundle& Bundle() { return *bundle_; }
    void Program(const std::string& member, ScriptVM::Answer answer) { Bundle().Program(member, std::move(answer)); }
    std::vector<std::string> Notes() { return Bundle().Notes(); }

    Object System();
    // A character-channel text from the server, as the plug-in hands it to the scripts.
    void Server(const std::string& line);
    // The texts the scripts sent to the server, in order.
    std::vector<std::string> Sent();
    // The character session's log lines, without their "[chars] " tag.
    std::vector<std::string> Logs();
    void ForgetCalls() { Bundle().Recording().Clear(); }
    // Engine time in frames of 50 ms.
    void Step(double seconds);
    // The game's last on-screen message: text and duration; empty without one.
    std::optional<Engine::SimpleScreenMessage> Message();

    // The local player appears in the world, as after the base save's loading.
    void SpawnPlayer(float yaw = 0);
    // The player spawned and the screen opened (1.5 s later and a frame); the LIST was sent.
    void OpenScreen();
    bool ScreenShown();

    bool Ask(const char* member) { return Bundle().CallMethod<bool>(System(), member); }
    int32_t Number(const char* member) { return Bundle().CallMethod<int32_t>(System(), member); }
    // The system's public fields.
    std::string Text(const char* field);
    bool Flag(const char* field);
    int32_t Field(const char* field);
    void SetText(const char* field, const std::string& value);
    void SetFlag(const char* field, bool value);
    // The characters of the list: each one's fields joined by "|" as the record gives them, with
    // the worn field's presence as "worn" or "no worn".
    std::vector<std::string> Characters();
    static std::string Describe(const Object& character);

    static inline LoadedBundle* bundle_ = nullptr;
};

}  // namespace Characters
